// Writing a bitmap's pixels one call at a time, never through a handed-out address.
#pragma once

#include <cstdint>

#include "PixelTypes.h"

class TBitmap;
class TCanvas;
enum class TRasterOp : std::uint32_t;

// Write access to a bitmap's pixels through its own calls, which never hand out an address to
// write through: the one way to write pixels besides the bitmap's new storage and the canvas's
// lines. Refused, like every other write, while a pen batch draws on the bitmap. It takes a
// bitmap that is not const: a const one gives no way to a writer.
class TPixelWriter {
public:
  // Opens `bitmap` for writing; raises EBitmapBusy while a pen batch draws on it.
  explicit TPixelWriter(TBitmap& bitmap);
  TPixelWriter(const TPixelWriter&) = delete;
  TPixelWriter& operator=(const TPixelWriter&) = delete;

  // Writes `color` into pixel (x, y) in the bitmap's own format (as SetPixelFormat converts);
  // raises ERangeError outside the picture and EBitmapBusy while a pen batch draws on it.
  void Store(std::int32_t x, std::int32_t y, TColor color) const;
  // Writes `color` into every pixel of `area` that lies inside the picture; raises EBitmapBusy
  // while a pen batch draws on it.
  void Fill(const TRect& area, TColor color) const;

private:
  friend void BitBlt(TCanvas& dest, std::int32_t destX, std::int32_t destY, std::int32_t width,
                     std::int32_t height, const TCanvas& source, std::int32_t sourceX,
                     std::int32_t sourceY, TRasterOp rop);
  // Row `row`'s address for the blit's own loop, which keeps it to itself; raises as Store.
  std::uint8_t* Row(std::int32_t row) const;

  TBitmap& bitmap_;
};
