/*
 * Writes go straight into the bitmap's pixel storage. Each entry point first refuses while a pen
 * batch draws on the bitmap, and marks the bitmap written only when something may be stored. Store
 * goes through Row for the bounds check and the write marking. Fill clips the area to the picture;
 * 1-bit and 8-bit pictures go pixel by pixel, while 24-bit pictures use whole-row byte fills or
 * copies.
 */
#include "PixelWriter.h"

#include <cstring>

#include "Bitmap.h"
#include "Errors.h"
#include "PixelCodec.h"

TPixelWriter::TPixelWriter(TBitmap& bitmap) : bitmap_(bitmap) {
  bitmap_.RequireNoPenBatch();
}

std::uint8_t* TPixelWriter::Row(std::int32_t row) const {
  // Asked on every write, not only when opened: a writer may outlive the start of a batch.
  bitmap_.RequireNoPenBatch();
  CheckedIndex(row, bitmap_.height_);
  bitmap_.MarkWritten();
  // The offset is computed in 64 bits, because row times stride can exceed 32 bits.
  return bitmap_.pixels_.data() + std::int64_t{row} * bitmap_.BytesPerLine();
}

void TPixelWriter::Store(std::int32_t x, std::int32_t y, TColor color) const {
  std::uint8_t* row = Row(y);
  // Row(y) runs first, so the batch check and the y check happen before x is checked against the
  // width.
  WriteColor(bitmap_.format_, row, CheckedIndex(x, bitmap_.width_), color);
}

void TPixelWriter::Fill(const TRect& area, TColor color) const {
  bitmap_.RequireNoPenBatch();
  const TRect inside = Intersect(area, TRect{0, 0, bitmap_.width_, bitmap_.height_});
  // An area that is empty, or that lies outside the picture, returns before MarkWritten.
  if (inside.Left >= inside.Right || inside.Top >= inside.Bottom)
    return;
  bitmap_.MarkWritten();
  const std::int64_t rowBytes = bitmap_.BytesPerLine();
  std::uint8_t* const first = bitmap_.pixels_.data() + inside.Top * rowBytes;
  // Packed and grey rows cannot be filled a whole byte per pixel, so each pixel goes through
  // WriteColor.
  if (bitmap_.format_ != TPixelFormat::pf24bit) {
    for (std::int32_t y = inside.Top; y < inside.Bottom; ++y)
      for (std::int32_t x = inside.Left; x < inside.Right; ++x)
        WriteColor(bitmap_.format_, first + (y - inside.Top) * rowBytes, x, color);
    return;
  }
  const auto runBytes = static_cast<std::size_t>(inside.Right - inside.Left) * 3;
  const auto rows = static_cast<std::size_t>(inside.Bottom - inside.Top);
  std::uint8_t* const start = first + std::int64_t{inside.Left} * 3;
  const std::uint8_t red = RedOf(color), green = GreenOf(color), blue = BlueOf(color);
  // A grey is one byte repeated (the frame's white fill): a plain byte fill per row.
  if (red == green && green == blue) {
    for (std::size_t y = 0; y < rows; ++y)
      std::memset(start + y * static_cast<std::size_t>(rowBytes), red, runBytes);
    return;
  }
  // The first row is built pixel by pixel, then copied into each later row; a run 4 pixels wide is
  // 12 bytes.
  for (std::size_t at = 0; at < runBytes; at += 3)
    StoreColor(start + at, color);
  for (std::size_t y = 1; y < rows; ++y)
    std::memcpy(start + y * static_cast<std::size_t>(rowBytes), start, runBytes);
}
