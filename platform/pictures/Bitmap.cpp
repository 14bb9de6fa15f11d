/*
 * Keeps a picture as one byte vector with its width, height and format, and changes its storage
 * only by building a complete new buffer and handing it to ReplaceStorage. That single funnel
 * refuses work during a pen batch. It bumps the storage generation so stale row addresses can be
 * told apart, and bumps the revision so viewers redraw. Resizing, format conversion, masking,
 * loading and assignment all prepare their buffer first, so a refusal leaves the old picture
 * intact.
 */
#include "Bitmap.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Errors.h"
#include "ImageFiles.h"
#include "PixelCodec.h"
#include "Translate.h"

// The canvas keeps only this bitmap's address, so handing it the object under construction is
// enough.
TBitmap::TBitmap() : canvas_(*this) {}

TBitmap::~TBitmap() = default;

void TBitmap::RequireNoPenBatch() const {
  if (penBatch_)
    throw EBitmapBusy(Tr(
        "a pen batch is drawing on the picture: nothing else may write it until the batch ends"));
}

void TBitmap::SetWidth(std::int32_t width) {
  if (width != width_)
    Reallocate(width, height_);
}

void TBitmap::SetHeight(std::int32_t height) {
  if (height != height_)
    Reallocate(width_, height);
}

void TBitmap::Reallocate(std::int32_t width, std::int32_t height) {
  CheckPictureSize(width, height);
  std::vector<std::uint8_t> pixels = WhitePixels(format_, width, height);
  const std::int64_t newRowBytes = RowBytes(format_, width);
  const std::int64_t oldRowBytes = BytesPerLine();
  const std::int32_t keptWidth = std::min(width, width_);
  const std::int32_t keptHeight = std::min(height, height_);
  // Copies the top-left area both sizes share; the keptWidth test skips the rows when either width
  // is zero.
  for (std::int32_t y = 0; y < keptHeight && keptWidth > 0; ++y) {
    const std::uint8_t* from = pixels_.data() + y * oldRowBytes;
    std::uint8_t* to = pixels.data() + y * newRowBytes;
    // One-bit rows pack eight pixels per byte, so whole-byte copies could carry in bits of pixels
    // beyond keptWidth; they are moved one at a time instead.
    if (format_ == TPixelFormat::pf1bit) {
      for (std::int32_t x = 0; x < keptWidth; ++x)
        WriteColor(format_, to, x, ReadColor(format_, from, x));
    } else {
      std::memcpy(to, from, static_cast<std::size_t>(RowBytes(format_, keptWidth)));
    }
  }
  ReplaceStorage(width, height, format_, std::move(pixels));
}

void TBitmap::ReplaceStorage(std::int32_t width, std::int32_t height, TPixelFormat format,
                             std::vector<std::uint8_t> pixels) {
  RequireNoPenBatch();
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
  format_ = format;
  ++generation_;
  MarkWritten();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_)
    return;
  // Every pixel is converted through its colour value, so the new buffer only needs to be the
  // right size.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(RowBytes(format, width_) * height_), 0);
  const std::int64_t newRowBytes = RowBytes(format, width_);
  for (std::int32_t y = 0; y < height_; ++y) {
    const std::uint8_t* from = ScanLine(y);
    std::uint8_t* to = pixels.data() + y * newRowBytes;
    for (std::int32_t x = 0; x < width_; ++x)
      WriteColor(format, to, x, ReadColor(format_, from, x));
  }
  ReplaceStorage(width_, height_, format, std::move(pixels));
}

std::int32_t TBitmap::BytesPerLine() const {
  return static_cast<std::int32_t>(RowBytes(format_, width_));
}

const std::uint8_t* TBitmap::ScanLine(std::int32_t row) const {
  CheckedIndex(row, height_);
  return pixels_.data() + std::int64_t{row} * BytesPerLine();
}

void TBitmap::LoadFromFile(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  TDecodedPicture picture = DecodeBmp(bytes, path);
  TakePicture(picture.Width, picture.Height, picture.Format, std::move(picture.Pixels));
}

void TBitmap::Assign(const TBitmap& source) {
  // Avoids copying its own buffer and marking unchanged storage as replaced.
  if (&source == this)
    return;
  ReplaceStorage(source.width_, source.height_, source.format_, source.pixels_);
}

void TBitmap::TakePicture(std::int32_t width, std::int32_t height, TPixelFormat format,
                          std::vector<std::uint8_t> pixels) {
  CheckPictureSize(width, height);
  const std::int64_t expected = RowBytes(format, width) * height;
  // Refusing a mismatched buffer here keeps every later ScanLine inside the vector.
  if (static_cast<std::int64_t>(pixels.size()) != expected)
    throw EInvalidGraphic(TrFormat("the pixel data does not fit the picture (width %1$s, height "
                                   "%2$s, %3$s bytes)",
                                   width, height, pixels.size()));
  ReplaceStorage(width, height, format, std::move(pixels));
}

void TBitmap::Mask(TColor key) {
  const std::int64_t maskRowBytes = RowBytes(TPixelFormat::pf1bit, width_);
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(maskRowBytes * height_), 0);
  for (std::int32_t y = 0; y < height_; ++y) {
    const std::uint8_t* from = ScanLine(y);
    std::uint8_t* to = mask.data() + y * maskRowBytes;
    for (std::int32_t x = 0; x < width_; ++x)
      if (ReadColor(format_, from, x) == key)
        to[x / 8] = static_cast<std::uint8_t>(to[x / 8] | (0x80 >> (x % 8)));
  }
  ReplaceStorage(width_, height_, TPixelFormat::pf1bit, std::move(mask));
}
