/*
 * Keeps bitmaps as packed rows in 1-, 8- or 24-bit form and draws on them through canvases, pixel
 * writers and block transfers. Every wholesale change of size, format or content goes through
 * ReplaceStorage, which refuses while a pen batch holds the bitmap and bumps the storage
 * generation. Lines and BitBlt work on 24-bit pixels only; ReadColor and WriteColor let
 * conversion, masking and single-pixel writes handle all three formats. Each write path other than
 * a batch's own lines asks RequireNoPenBatch, and canvases run their change callback after lines
 * that wrote pixels and after every blit that reaches its copy loop.
 */
#include "Graphics.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Errors.h"
#include "ImageFiles.h"
#include "LineRaster.h"
#include "Translate.h"

namespace {

// Rows are packed with no padding beyond a whole byte: width 10 takes 2 bytes at 1 bit, 10 at 8
// bits and 30 at 24 bits. The result is 64-bit so callers can multiply by the height without
// overflow.
std::int64_t RowBytes(TPixelFormat format, std::int32_t width) {
  switch (format) {
  case TPixelFormat::pf1bit:
    return (std::int64_t{width} + 7) / 8;
  case TPixelFormat::pf8bit:
    return width;
  case TPixelFormat::pf24bit:
    break;
  }
  return std::int64_t{width} * 3;
}

// Zero sides pass, giving an empty picture. The pixel count is formed in 64 bits so the product
// cannot overflow before it is compared.
void CheckPictureSize(std::int32_t width, std::int32_t height) {
  if (width < 0 || height < 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
      std::int64_t{width} * height > kMaxPicturePixels)
    throw EInvalidGraphic(TrFormat("invalid bitmap size (width %1$s, height %2$s)", width, height));
}

std::uint8_t GreyOf(TColor color) {
  const int red = RedOf(color), green = GreenOf(color), blue = BlueOf(color);
  // Weighted sum scaled by 1000, with 500 added so the division rounds to nearest: white gives
  // exactly 255, pure red (255, 0, 0) gives 76745 / 1000 = 76.
  return static_cast<std::uint8_t>((red * 299 + green * 587 + blue * 114 + 500) / 1000);
}

TColor ReadColor(TPixelFormat format, const std::uint8_t* row, std::int64_t x) {
  switch (format) {
  case TPixelFormat::pf1bit:
    // The leftmost pixel is the byte's highest bit; a set bit reads as white, a clear one as
    // black.
    return ((row[x / 8] >> (7 - x % 8)) & 1) != 0 ? clWhite : clBlack;
  case TPixelFormat::pf8bit:
    return RGBColor(row[x], row[x], row[x]);
  case TPixelFormat::pf24bit:
    break;
  }
  // Stored blue first, so byte 2 holds red.
  const std::uint8_t* p = row + 3 * x;
  return RGBColor(p[2], p[1], p[0]);
}

void WriteColor(TPixelFormat format, std::uint8_t* row, std::int64_t x, TColor color) {
  switch (format) {
  case TPixelFormat::pf1bit: {
    const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
    // Only exact clWhite sets the bit; any other colour, light grey included, becomes black.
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

// A white picture: all bits set is white in every format.
std::vector<std::uint8_t> WhitePixels(TPixelFormat format, std::int32_t width,
                                      std::int32_t height) {
  // Every byte 0xFF reads as white in each format: bits set at 1 bit, grey 255 at 8 bits, full
  // channels at 24 bits.
  return std::vector<std::uint8_t>(static_cast<std::size_t>(RowBytes(format, width) * height),
                                   0xFF);
}

void RequireTrueColour(const TBitmap& bitmap, const char* operation) {
  if (bitmap.PixelFormat() != TPixelFormat::pf24bit)
    throw ENotSupported(TrFormat("%1$s works on 24-bit bitmaps only", operation));
}

} // namespace

// ---- TCanvas ----

TCanvas::TCanvas(TBitmap& target) : target_(&target) {}

// A canvas built this way always clips to `clip`, which is later narrowed to the bitmap's bounds.
TCanvas::TCanvas(TBitmap& target, std::int32_t originX, std::int32_t originY, TRect clip,
                 std::function<void()> changed)
    : target_(&target), originX_(originX), originY_(originY), fixedClip_(true), clip_(clip),
      changed_(std::move(changed)) {}

void TCanvas::SetRegion(std::int32_t originX, std::int32_t originY, TRect clip) {
  originX_ = originX;
  originY_ = originY;
  fixedClip_ = true;
  clip_ = clip;
}

TRect TCanvas::ClipRect() const {
  const TRect bounds{0, 0, target_->Width(), target_->Height()};
  // Intersected on every call, so a clip set before the bitmap shrank never reaches past its
  // current size.
  return fixedClip_ ? Intersect(clip_, bounds) : bounds;
}

void TCanvas::NotifyChanged() const {
  if (changed_)
    changed_();
}

void TCanvas::MoveTo(std::int32_t x, std::int32_t y) {
  penX_ = x;
  penY_ = y;
}

TRasterTarget TCanvas::PenTarget(const TRect& clip, TInkMemo* memo) const {
  // The raster code gets the raw row buffer, so it must stay within these width and height bounds
  // and the clip.
  return {target_->pixels_.data(), target_->BytesPerLine(), clip, memo,
          target_->Width(),        target_->Height()};
}

void TCanvas::LineTo(std::int32_t x, std::int32_t y) {
  // Checked here and not in DrawLineTo, because a pen batch calls DrawLineTo itself while it holds
  // the bitmap.
  target_->RequireNoPenBatch();
  DrawLineTo(x, y, nullptr);
}

void TCanvas::DrawLineTo(std::int32_t x, std::int32_t y, TInkMemo* memo) {
  // The format check comes before clipping, so a line on a non-24-bit picture raises even when it
  // would draw nothing.
  RequireTrueColour(*target_, "LineTo");
  const TRect clip = ClipRect();
  bool wrote = false;
  // Coordinates are widened to 64 bits before the origin is added, so extreme values cannot
  // overflow. Even with an empty clip the pen still moves on to (x, y).
  if (clip.Left < clip.Right && clip.Top < clip.Bottom) {
    // Drawing only adds ink in the pen's colour, which a batch's memo learns as it goes.
    wrote = RasterLine(PenTarget(clip, memo), std::int64_t{penX_} + originX_,
                       std::int64_t{penY_} + originY_, std::int64_t{x} + originX_,
                       std::int64_t{y} + originY_, Pen.Width, Pen.Color);
  }
  penX_ = x;
  penY_ = y;
  // The owner hears of the line only when the raster code reports having written a pixel, so a
  // fully clipped line triggers no repaint.
  if (wrote)
    NotifyChanged();
}

void TCanvas::Polyline(std::span<const TPoint> points) {
  // A single point only moves the pen and writes nothing, so it is allowed during a batch.
  if (points.size() > 1)
    target_->RequireNoPenBatch();
  DrawPolyline(points, nullptr);
}

void TCanvas::DrawPolyline(std::span<const TPoint> points, TInkMemo* memo) {
  // An empty span leaves the pen where it was.
  if (points.empty())
    return;
  MoveTo(points.front().X, points.front().Y);
  if (points.size() == 1)
    return;
  RequireTrueColour(*target_, "Polyline");
  const TRect clip = ClipRect();
  bool wrote = false;
  if (clip.Left < clip.Right && clip.Top < clip.Bottom) {
    // The origin goes in separately and each point is offset by it inside the raster code; the
    // points themselves stay in canvas coordinates.
    wrote = RasterPolyline(PenTarget(clip, memo), points.data(), points.size(), originX_, originY_,
                           Pen.Width, Pen.Color);
  }
  penX_ = points.back().X;
  penY_ = points.back().Y;
  if (wrote)
    NotifyChanged();
}

TColor TCanvas::Pixel(std::int32_t x, std::int32_t y) const {
  const TRect clip = ClipRect();
  // Reads honour the clip as writes do: a region canvas cannot see pixels of its form outside its
  // own area.
  const std::int64_t tx = std::int64_t{x} + originX_, ty = std::int64_t{y} + originY_;
  if (tx < clip.Left || tx >= clip.Right || ty < clip.Top || ty >= clip.Bottom)
    return clInvalid;
  return ReadColor(target_->PixelFormat(), target_->ScanLine(static_cast<std::int32_t>(ty)), tx);
}

// ---- TBitmap ----

TBitmap::TBitmap() : canvas_(*this) {}

TBitmap::~TBitmap() = default;

void TBitmap::RequireNoPenBatch() const {
  if (penBatch_)
    throw EBitmapBusy(Tr(
        "a pen batch is drawing on the picture: nothing else may write it until the batch ends"));
}

void TBitmap::SetWidth(std::int32_t width) {
  // An unchanged width skips reallocation, so the pixels and the storage generation stay as they
  // are.
  if (width != width_)
    Reallocate(width, height_);
}

void TBitmap::SetHeight(std::int32_t height) {
  if (height != height_)
    Reallocate(width_, height);
}

void TBitmap::Reallocate(std::int32_t width, std::int32_t height) {
  // The size is checked before anything is allocated, so an invalid size raises and leaves the
  // picture untouched.
  CheckPictureSize(width, height);
  std::vector<std::uint8_t> pixels = WhitePixels(format_, width, height);
  const std::int64_t newRowBytes = RowBytes(format_, width);
  const std::int64_t oldRowBytes = BytesPerLine();
  const std::int32_t keptWidth = std::min(width, width_);
  const std::int32_t keptHeight = std::min(height, height_);
  // Only the top-left overlap of old and new sizes is copied. An empty old picture or a width of 0
  // skips the loop.
  for (std::int32_t y = 0; y < keptHeight && keptWidth > 0; ++y) {
    const std::uint8_t* from = pixels_.data() + y * oldRowBytes;
    std::uint8_t* to = pixels.data() + y * newRowBytes;
    // At 1 bit, copying whole bytes would carry the old row's spare bits past keptWidth into
    // pixels that must stay white, for example old bits 10 to 15 when width 10 grows to 12, so the
    // copy goes pixel by pixel.
    if (format_ == TPixelFormat::pf1bit) {
      for (std::int32_t x = 0; x < keptWidth; ++x)
        WriteColor(format_, to, x, ReadColor(format_, from, x));
    } else {
      std::memcpy(to, from, static_cast<std::size_t>(RowBytes(format_, keptWidth)));
    }
  }
  // The batch check runs here, after the copy, so a refused resize has cost the work but leaves
  // the old picture in place.
  ReplaceStorage(width, height, format_, std::move(pixels));
}

void TBitmap::ReplaceStorage(std::int32_t width, std::int32_t height, TPixelFormat format,
                             std::vector<std::uint8_t> pixels) {
  RequireNoPenBatch();
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
  format_ = format;
  // Any reallocation, conversion, load or assignment gives a new generation, so a row address
  // taken before it can be told to be stale.
  ++generation_;
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_)
    return;
  // The buffer starts at zero and each pixel is then written, so at 1 bit the spare bits of each
  // row stay 0. Conversion runs through colours: 24 to 8 bits uses GreyOf, and any format to 1 bit
  // keeps only white.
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
  // The row is checked against the height before its address is formed.
  CheckedIndex(row, height_);
  return pixels_.data() + std::int64_t{row} * BytesPerLine();
}

void TBitmap::LoadFromFile(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  // The file is decoded completely before TakePicture, so a read or decode failure leaves the
  // current picture as it was.
  TDecodedPicture picture = DecodeBmp(bytes, path);
  TakePicture(picture.Width, picture.Height, picture.Format, std::move(picture.Pixels));
}

void TBitmap::Assign(const TBitmap& source) {
  // Assigning a bitmap to itself would otherwise copy it and change its generation for no reason.
  if (&source == this)
    return;
  // The pixel vector is taken by value, so the source's bytes are copied and the two bitmaps share
  // nothing.
  ReplaceStorage(source.width_, source.height_, source.format_, source.pixels_);
}

void TBitmap::TakePicture(std::int32_t width, std::int32_t height, TPixelFormat format,
                          std::vector<std::uint8_t> pixels) {
  CheckPictureSize(width, height);
  const std::int64_t expected = RowBytes(format, width) * height;
  // The buffer must match the packed size exactly: a 10 x 2 picture at 1 bit needs (10 + 7) / 8 *
  // 2 = 4 bytes.
  if (static_cast<std::int64_t>(pixels.size()) != expected)
    throw EInvalidGraphic(TrFormat("the pixel data does not fit the picture (width %1$s, height "
                                   "%2$s, %3$s bytes)",
                                   width, height, pixels.size()));
  ReplaceStorage(width, height, format, std::move(pixels));
}

void TBitmap::Mask(TColor key) {
  const std::int64_t maskRowBytes = RowBytes(TPixelFormat::pf1bit, width_);
  // Zeroed first, so every pixel not equal to the key is black and spare bits stay 0. Colours are
  // compared exactly as read, so a 1-bit source matches only clWhite or clBlack.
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

// ---- TPixelWriter ----

TPixelWriter::TPixelWriter(TBitmap& bitmap) : bitmap_(bitmap) {
  // Checked at opening so a writer cannot even be created during a batch; Row asks again on each
  // write.
  bitmap_.RequireNoPenBatch();
}

std::uint8_t* TPixelWriter::Row(std::int32_t row) const {
  // Asked on every write, not only when opened: a writer may outlive the start of a batch.
  bitmap_.RequireNoPenBatch();
  CheckedIndex(row, bitmap_.height_);
  return bitmap_.pixels_.data() + std::int64_t{row} * bitmap_.BytesPerLine();
}

void TPixelWriter::Store(std::int32_t x, std::int32_t y, TColor color) const {
  // The row is checked first, so a bad y raises before x is looked at.
  std::uint8_t* row = Row(y);
  WriteColor(bitmap_.format_, row, CheckedIndex(x, bitmap_.width_), color);
}

void TPixelWriter::Fill(const TRect& area, TColor color) const {
  bitmap_.RequireNoPenBatch();
  const TRect inside = Intersect(area, TRect{0, 0, bitmap_.width_, bitmap_.height_});
  // The area is clipped to the picture first; an area that misses it writes nothing and raises
  // nothing beyond the batch check.
  if (inside.Left >= inside.Right || inside.Top >= inside.Bottom)
    return;
  const std::int64_t rowBytes = bitmap_.BytesPerLine();
  std::uint8_t* const first = bitmap_.pixels_.data() + inside.Top * rowBytes;
  // The 1-bit and 8-bit formats go pixel by pixel through WriteColor, with the same conversion as
  // Store.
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
  // The first row's run is written pixel by pixel, and the remaining rows copy it whole.
  for (std::size_t at = 0; at < runBytes; at += 3)
    StoreColor(start + at, color);
  for (std::size_t y = 1; y < rows; ++y)
    std::memcpy(start + y * static_cast<std::size_t>(rowBytes), start, runBytes);
}

// ---- BitBlt ----

namespace {

void ApplyRop(std::uint8_t* dest, const std::uint8_t* source, std::size_t bytes, TRasterOp rop) {
  switch (rop) {
  case TRasterOp::SrcCopy:
    // memmove rather than memcpy, because source and destination rows can overlap within one row
    // of the same bitmap.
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
  // The enum can hold any 32-bit value, so an unlisted operation is refused here, before anything
  // is touched; ApplyRop handles only these four.
  switch (rop) {
  case TRasterOp::SrcCopy:
  case TRasterOp::SrcAnd:
  case TRasterOp::SrcPaint:
  case TRasterOp::DestAndNotSrc:
    break;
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
  // An empty rectangle returns only after the busy check, so it writes nothing and does not notify
  // the owner.
  if (width <= 0 || height <= 0)
    return;

  // Everything in the targets' own coordinates, clipped to both; a cut on one side moves both.
  std::int64_t dx = std::int64_t{destX} + dest.OriginX(), dy = std::int64_t{destY} + dest.OriginY();
  std::int64_t sx = std::int64_t{sourceX} + source.OriginX();
  std::int64_t sy = std::int64_t{sourceY} + source.OriginY();
  std::int64_t w = width, h = height;
  const TRect destClip = dest.ClipRect(), sourceClip = source.ClipRect();
  // A cut on either side shifts both rectangles by the same amount. Example: width 20 at destX -5
  // with a destination clip starting at 0 gives cutLeft 5, so dx 0, sx 5 and w 15.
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
  // Overlap is possible only within one bitmap; the two rectangles intersect when they overlap on
  // both axes.
  const bool overlapping = &to == &from && dx < sx + w && sx < dx + w && dy < sy + h && sy < dy + h;
  {
    if (overlapping) {
      // The rows are read before any is written, so every op sees the original source.
      std::vector<std::uint8_t> copy(rowBytes * static_cast<std::size_t>(h));
      for (std::int64_t row = 0; row < h; ++row)
        std::memcpy(copy.data() + row * w * 3,
                    from.ScanLine(static_cast<std::int32_t>(sy + row)) + sx * 3, rowBytes);
      for (std::int64_t row = 0; row < h; ++row)
        ApplyRop(pixels.Row(static_cast<std::int32_t>(dy + row)) + dx * 3,
                 copy.data() + row * w * 3, rowBytes, rop);
    } else {
      for (std::int64_t row = 0; row < h; ++row)
        ApplyRop(pixels.Row(static_cast<std::int32_t>(dy + row)) + dx * 3,
                 from.ScanLine(static_cast<std::int32_t>(sy + row)) + sx * 3, rowBytes, rop);
    }
  }
  // Called after every blit that reaches the copy loop, including SrcCopy of identical pixels.
  dest.NotifyChanged();
}
