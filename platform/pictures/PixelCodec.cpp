/*
 * Converts colours to and from the bytes of one row in each of the three pixel formats, and sizes
 * rows and pictures. RowBytes gives the row length that WhitePixels allocates per row. ReadColor
 * and WriteColor index pixel `x` within a row whose address the caller has already worked out. A
 * write to 1-bit or 8-bit pixels loses colour, so reading it back need not return the colour
 * written.
 */
#include "PixelCodec.h"

#include "Bitmap.h"
#include "Errors.h"
#include "Translate.h"

namespace {

std::uint8_t GreyOf(TColor color) {
  const int red = RedOf(color), green = GreenOf(color), blue = BlueOf(color);
  // The three weights sum to 1000, and adding 500 rounds to the nearest grey; pure red (255, 0, 0)
  // gives (76245 + 500) / 1000 = 76.
  return static_cast<std::uint8_t>((red * 299 + green * 587 + blue * 114 + 500) / 1000);
}

} // namespace

std::int64_t RowBytes(TPixelFormat format, std::int32_t width) {
  switch (format) {
  case TPixelFormat::pf1bit:
    // Partial bytes round up: a width of 9 takes 2 bytes.
    return (std::int64_t{width} + 7) / 8;
  case TPixelFormat::pf8bit:
    return width;
  case TPixelFormat::pf24bit:
    break;
  }
  return std::int64_t{width} * 3;
}

void CheckPictureSize(std::int32_t width, std::int32_t height) {
  // The product is taken in 64 bits so it cannot overflow before the pixel limit is compared.
  if (width < 0 || height < 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
      std::int64_t{width} * height > kMaxPicturePixels)
    throw EInvalidGraphic(TrFormat("invalid bitmap size (width %1$s, height %2$s)", width, height));
}

TColor ReadColor(TPixelFormat format, const std::uint8_t* row, std::int64_t x) {
  switch (format) {
  case TPixelFormat::pf1bit:
    // The high bit is the leftmost pixel: x = 10 reads byte 1, shifted right by 5.
    return ((row[x / 8] >> (7 - x % 8)) & 1) != 0 ? clWhite : clBlack;
  case TPixelFormat::pf8bit:
    return RGBColor(row[x], row[x], row[x]);
  case TPixelFormat::pf24bit:
    break;
  }
  const std::uint8_t* p = row + 3 * x;
  // Stored in blue, green, red byte order.
  return RGBColor(p[2], p[1], p[0]);
}

void WriteColor(TPixelFormat format, std::uint8_t* row, std::int64_t x, TColor color) {
  switch (format) {
  case TPixelFormat::pf1bit: {
    const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
    // Only exact clWhite sets the bit; any other colour, even a near white, clears it.
    if (color == clWhite)
      row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | bit);
    else
      row[x / 8] = static_cast<std::uint8_t>(row[x / 8] & ~bit);
    return;
  }
  case TPixelFormat::pf8bit:
    row[x] = GreyOf(color);
    return;
  case TPixelFormat::pf24bit:
    break;
  }
  StoreColor(row + 3 * x, color);
}

std::vector<std::uint8_t> WhitePixels(TPixelFormat format, std::int32_t width,
                                      std::int32_t height) {
  // 0xFF is white in every format: every bit set in 1-bit rows, grey 255 in 8-bit rows, and all
  // three channels at 255 in 24-bit rows.
  return std::vector<std::uint8_t>(static_cast<std::size_t>(RowBytes(format, width) * height),
                                   0xFF);
}

void RequireTrueColour(const TBitmap& bitmap, const char* operation) {
  if (bitmap.PixelFormat() != TPixelFormat::pf24bit)
    throw ENotSupported(TrFormat("%1$s works on 24-bit bitmaps only", operation));
}
