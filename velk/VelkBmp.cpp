/*
 * Loads BMP or JPEG pictures into a 24-bit bitmap, keeps a row table pointing at its scan lines,
 * and builds a transparency mask for masked drawing. Any step that replaces storage (loading,
 * sizing) must be followed by RebuildRows, because the table and each row carry the storage
 * generation and refuse access once it changes. Keying copies the picture into a mask and blackens
 * the keyed pixels, so DrawOn's AND-then-OR pair lays only unkeyed pixels over the target.
 */
#include "VelkBmp.h"

#include "ImageFiles.h"

namespace {

bool EndsWith(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

} // namespace

const TPixelRef& TPixelRef::operator=(TPixel pixel) const {
  row_.RequireCurrent();
  TPixelWriter(bitmap_).Store(column_, row_.row_, ColorOf(pixel));
  return *this;
}

TVelkBitmap::TVelkBitmap() {
  SetTextStyle(20, TFontStyle::fsBold, clBlack);
}

TVelkBitmap::~TVelkBitmap() = default;

bool IsJpegPath(const std::string& path) {
  return EndsWith(path, ".jpg") || EndsWith(path, ".jpeg");
}

void TVelkBitmap::LoadFromPath(const std::string& path) {
  if (IsJpegPath(path))
    LoadJpeg(path);
  else
    LoadFromFile(path);
  // Loading replaces the storage, so the row table must be re-pointed here or every row access
  // afterwards raises ERangeError.
  RebuildRows();
}

void TVelkBitmap::LoadJpeg(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  TDecodedPicture picture = DecodeJpeg(bytes, path);
  TakePicture(picture.Width, picture.Height, picture.Format, std::move(picture.Pixels));
}

void TVelkBitmap::Allocate(std::int32_t width, std::int32_t height, TPixel pixel) {
  SetWidth(width);
  SetHeight(height);
  RebuildRows();
  Fill(pixel);
}

void TVelkBitmap::SetTransparentFromPixel(std::int32_t x, std::int32_t y) {
  SetTransparentColor(Canvas().Pixel(x, y));
}

void TVelkBitmap::SetTransparentColor(TColor color) {
  auto mask = std::make_unique<TVelkBitmap>();
  FMask = std::move(mask);
  FMask->Assign(*this);
  FMask->Mask(color);
  FMask->RebuildRows();
  // The mask is white exactly where the picture has the key colour, so destination AND NOT mask
  // blackens those pixels; DrawOn's OR then adds nothing there.
  BitBlt(Canvas(), 0, 0, Width(), Height(), FMask->Canvas(), 0, 0, TRasterOp::DestAndNotSrc);
}

void TVelkBitmap::Fill(TPixel pixel) {
  // Through the row table, as the program's fills go: a table left stale by new storage refuses.
  if (Height() > 0 && FRows.generation_ != StorageGeneration())
    RaiseRangeError();
  TPixelWriter(*this).Fill(TRect{0, 0, Width(), Height()}, ColorOf(pixel));
}

void TVelkBitmap::SetTextStyle(std::int32_t height, TFontStyles style, TColor color) {
  Canvas().Font.Height = height;
  Canvas().Font.Style = style;
  Canvas().Font.Color = color;
  Canvas().Brush.Style = TBrushStyle::bsClear;
}

void TVelkBitmap::DrawOn(TBitmap& target, std::int32_t x, std::int32_t y) {
  if (FMask == nullptr) {
    BitBlt(target.Canvas(), x, y, Width(), Height(), Canvas(), 0, 0, SRCCOPY);
    return;
  }
  // ANDing the mask keeps the target where the key was and blacks out the rest; ORing the
  // keyed-black picture then fills only that rest.
  BitBlt(target.Canvas(), x, y, Width(), Height(), FMask->Canvas(), 0, 0, SRCAND);
  BitBlt(target.Canvas(), x, y, Width(), Height(), Canvas(), 0, 0, SRCPAINT);
}

void TVelkBitmap::RebuildRows() {
  SetPixelFormat(TPixelFormat::pf24bit);
  FRows.rows_.resize(static_cast<std::size_t>(Height()));
  for (std::int32_t r = 0; r < Height(); ++r)
    FRows.rows_[static_cast<std::size_t>(r)] = reinterpret_cast<const TPixel*>(ScanLine(r));
  FRows.width_ = Width();
  FRows.owner_ = this;
  FRows.generation_ = StorageGeneration();
}
