/*
 * Copies a clipped rectangle between two 24-bit canvases, combining each destination byte with the
 * matching source byte by one of four raster operations. BitBlt checks the operation and both
 * formats, then opens the destination's pixel writer. It converts both corners into target
 * coordinates and trims the rectangle to both clips. It then applies ApplyRop row by row, or, when
 * the two rectangles overlap in one bitmap, first copies the source rows aside.
 */
#include "BitBlt.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Bitmap.h"
#include "Errors.h"
#include "PixelCodec.h"
#include "PixelWriter.h"
#include "Translate.h"

namespace {

// Works on raw bytes, so the logical operations treat blue, green and red alike; SrcCopy uses
// memmove, which tolerates overlapping ranges.
void ApplyRop(std::uint8_t* dest, const std::uint8_t* source, std::size_t bytes, TRasterOp rop) {
  switch (rop) {
  case TRasterOp::SrcCopy:
    std::memmove(dest, source, bytes);
    return;
  case TRasterOp::SrcAnd:
    for (std::size_t i = 0; i < bytes; ++i)
      dest[i] = static_cast<std::uint8_t>(dest[i] & source[i]);
    return;
  case TRasterOp::SrcPaint:
    for (std::size_t i = 0; i < bytes; ++i)
      dest[i] = static_cast<std::uint8_t>(dest[i] | source[i]);
    return;
  case TRasterOp::DestAndNotSrc:
    for (std::size_t i = 0; i < bytes; ++i)
      dest[i] = static_cast<std::uint8_t>(dest[i] & ~source[i]);
    return;
  }
}

} // namespace

void BitBlt(TCanvas& dest, std::int32_t destX, std::int32_t destY, std::int32_t width,
            std::int32_t height, const TCanvas& source, std::int32_t sourceX, std::int32_t sourceY,
            TRasterOp rop) {
  switch (rop) {
  case TRasterOp::SrcCopy:
  case TRasterOp::SrcAnd:
  case TRasterOp::SrcPaint:
  case TRasterOp::DestAndNotSrc:
    break;
  // An enum class can hold any 32-bit value through a cast; anything but the four named operations
  // lands here.
  default:
    throw ENotSupported(TrFormat("BitBlt does not support the raster operation %1$s",
                                 static_cast<std::uint32_t>(rop)));
  }
  TBitmap& to = dest.Target();
  const TBitmap& from = source.Target();
  RequireTrueColour(to, "BitBlt");
  RequireTrueColour(from, "BitBlt");
  // Opened before anything is clipped away, so a blit is refused during a batch wherever it lands.
  const TPixelWriter pixels(to);
  if (width <= 0 || height <= 0)
    return;

  // Everything in the targets' own coordinates, clipped to both; a cut on one side moves both.
  std::int64_t dx = std::int64_t{destX} + dest.OriginX(), dy = std::int64_t{destY} + dest.OriginY();
  std::int64_t sx = std::int64_t{sourceX} + source.OriginX();
  std::int64_t sy = std::int64_t{sourceY} + source.OriginY();
  std::int64_t w = width, h = height;
  const TRect destClip = dest.ClipRect(), sourceClip = source.ClipRect();
  // Example: destination clip left 0, dx -5, source clip left 0, sx 10 gives cutLeft 5, so dx
  // becomes 0, sx becomes 15 and w shrinks by 5.
  const std::int64_t cutLeft =
      std::max<std::int64_t>({0, destClip.Left - dx, sourceClip.Left - sx});
  const std::int64_t cutTop = std::max<std::int64_t>({0, destClip.Top - dy, sourceClip.Top - sy});
  dx += cutLeft;
  sx += cutLeft;
  w -= cutLeft;
  dy += cutTop;
  sy += cutTop;
  h -= cutTop;
  w = std::min<std::int64_t>({w, destClip.Right - dx, sourceClip.Right - sx});
  h = std::min<std::int64_t>({h, destClip.Bottom - dy, sourceClip.Bottom - sy});
  if (w <= 0 || h <= 0)
    return;

  const auto rowBytes = static_cast<std::size_t>(w * 3);
  // Overlap is only possible within one bitmap; the test is the usual intersection of two w x h
  // rectangles.
  const bool overlapping = &to == &from && dx < sx + w && sx < dx + w && dy < sy + h && sy < dy + h;
  if (overlapping) {
    // The rows are read before any is written, so every op sees the original source.
    std::vector<std::uint8_t> copy(rowBytes * static_cast<std::size_t>(h));
    for (std::int64_t row = 0; row < h; ++row)
      std::memcpy(copy.data() + row * w * 3,
                  from.ScanLine(static_cast<std::int32_t>(sy + row)) + sx * 3, rowBytes);
    for (std::int64_t row = 0; row < h; ++row)
      ApplyRop(pixels.Row(static_cast<std::int32_t>(dy + row)) + dx * 3, copy.data() + row * w * 3,
               rowBytes, rop);
    return;
  }
  for (std::int64_t row = 0; row < h; ++row)
    ApplyRop(pixels.Row(static_cast<std::int32_t>(dy + row)) + dx * 3,
             from.ScanLine(static_cast<std::int32_t>(sy + row)) + sx * 3, rowBytes, rop);
}
