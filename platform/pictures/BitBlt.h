// Block transfers between canvases with the raster operations the program uses.
#pragma once

#include <cstdint>

class TCanvas;

// Raster operations of BitBlt; the logical ones act on every byte bit by bit.
enum class TRasterOp : std::uint32_t {
  SrcCopy = 0x00CC0020,       // dest = src
  SrcAnd = 0x008800C6,        // dest = dest AND src
  SrcPaint = 0x00EE0086,      // dest = dest OR src
  DestAndNotSrc = 0x00220326, // dest = dest AND NOT src
};
constexpr TRasterOp SRCCOPY = TRasterOp::SrcCopy;
constexpr TRasterOp SRCAND = TRasterOp::SrcAnd;
constexpr TRasterOp SRCPAINT = TRasterOp::SrcPaint;

// Transfers a width x height rectangle from `source` at (sourceX, sourceY) onto `dest` at
// (destX, destY), clipped to both canvases; both targets must be 24-bit (ENotSupported otherwise).
// Raises EBitmapBusy while a pen batch draws on the destination.
void BitBlt(TCanvas& dest, std::int32_t destX, std::int32_t destY, std::int32_t width,
            std::int32_t height, const TCanvas& source, std::int32_t sourceX, std::int32_t sourceY,
            TRasterOp rop);
