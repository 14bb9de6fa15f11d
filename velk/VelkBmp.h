// 24-bit bitmaps with a checked row table (reads by address, writes through a writer), transparency
// masks and masked drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Errors.h"
#include "Graphics.h"

// One pixel as a 24-bit row stores it.
struct TPixel {
  std::uint8_t Blue = 0;
  std::uint8_t Green = 0;
  std::uint8_t Red = 0;
};
static_assert(sizeof(TPixel) == 3, "rows hold pixels with no gap");

constexpr TPixel PixelBlack{0, 0, 0};
constexpr TPixel PixelWhite{255, 255, 255};
constexpr TPixel PixelRed{0, 0, 255};

// True when blue, green and red are all equal.
inline bool SamePixel(TPixel a, TPixel b) {
  return a.Blue == b.Blue && a.Green == b.Green && a.Red == b.Red;
}
// The pixel's colour value.
constexpr TColor ColorOf(TPixel pixel) {
  return RGBColor(pixel.Red, pixel.Green, pixel.Blue);
}

// True when LoadFromPath reads `path` as a JPEG: it ends in ".jpg" or ".jpeg", case-sensitively.
bool IsJpegPath(const std::string& path);

// One row reached through a row table, for reading. Columns are checked against the bitmap's
// width, and a row whose storage has since been replaced refuses every access. It hands out only
// read-only addresses and pixel values; a const row table gives nothing else.
class TConstPixelRow {
public:
  // The pixel in column x, as a value that cannot be assigned; raises ERangeError outside the row
  // or when the row is stale.
  const TPixel operator[](std::int32_t x) const {
    RequireColumn(x);
    return pixels_[x];
  }
  // The whole row for bulk reading; raises ERangeError when the row is stale.
  const TPixel* Data() const {
    RequireCurrent();
    return pixels_;
  }
  std::int32_t Width() const { return width_; }

protected:
  friend class TPixelTable;
  friend class TPixelRef;
  TConstPixelRow(const TPixel* pixels, std::int32_t row, std::int32_t width, const TBitmap* owner,
                 std::uint64_t generation)
      : pixels_(pixels), row_(row), width_(width), owner_(owner), generation_(generation) {}
  void RequireCurrent() const {
    if (owner_->StorageGeneration() != generation_)
      RaiseRangeError();
  }
  void RequireColumn(std::int32_t x) const {
    if (x < 0 || x >= width_)
      RaiseRangeError();
    RequireCurrent();
  }

  const TPixel* pixels_;
  std::int32_t row_;
  std::int32_t width_;
  const TBitmap* owner_;
  std::uint64_t generation_;
};

class TPixelRow;

// One pixel reached through a writable row, as a value: reading it reads the picture's memory,
// assigning to it writes through a TPixelWriter of its own, so the write is refused like any other
// while a pen batch draws on the picture, and no address of the pixel is handed out.
class TPixelRef {
public:
  TPixelRef(const TPixelRef&) = default;
  // The pixel's colour; raises ERangeError when its row is stale.
  operator TPixel() const {
    row_.RequireCurrent();
    return row_.pixels_[column_];
  }
  // Writes `pixel` into the picture; raises ERangeError when the row is stale and EBitmapBusy
  // while a pen batch draws on the picture.
  const TPixelRef& operator=(TPixel pixel) const;
  // Copies the other pixel's colour here, as a pixel assignment does.
  const TPixelRef& operator=(const TPixelRef& other) const {
    return *this = static_cast<TPixel>(other);
  }

private:
  friend class TPixelRow;
  TPixelRef(const TConstPixelRow& row, TBitmap& bitmap, std::int32_t column)
      : row_(row), bitmap_(bitmap), column_(column) {}

  TConstPixelRow row_;
  TBitmap& bitmap_;
  std::int32_t column_;
};

// One row reached through a row table that is not const: it reads as TConstPixelRow does, and a
// pixel of it may be assigned.
class TPixelRow : public TConstPixelRow {
public:
  // The pixel in column x, to read or assign; raises ERangeError outside the row or when the
  // row is stale.
  TPixelRef operator[](std::int32_t x) const {
    RequireColumn(x);
    return TPixelRef(*this, *bitmap_, x);
  }

private:
  friend class TPixelTable;
  TPixelRow(const TPixel* pixels, std::int32_t row, std::int32_t width, TBitmap* owner,
            std::uint64_t generation)
      : TConstPixelRow(pixels, row, width, owner, generation), bitmap_(owner) {}

  TBitmap* bitmap_;
};

// The row addresses of a bitmap, row 0 on top. Only its bitmap makes and keeps it, so a const
// bitmap's table cannot be copied into one that writes.
class TPixelTable {
public:
  TPixelTable(const TPixelTable&) = delete;
  TPixelTable& operator=(const TPixelTable&) = delete;

  // Row y, to read and write; raises ERangeError outside 0 .. Length()-1.
  TPixelRow operator[](std::int32_t y) {
    RequireRow(y);
    return TPixelRow(rows_[static_cast<std::size_t>(y)], y, width_, owner_, generation_);
  }
  // Row y of a const table, to read only.
  TConstPixelRow operator[](std::int32_t y) const {
    RequireRow(y);
    return TConstPixelRow(rows_[static_cast<std::size_t>(y)], y, width_, owner_, generation_);
  }
  std::int32_t Length() const { return static_cast<std::int32_t>(rows_.size()); }

private:
  friend class TVelkBitmap;
  TPixelTable() = default;
  void RequireRow(std::int32_t y) const {
    if (y < 0 || y >= Length())
      RaiseRangeError();
  }

  std::vector<const TPixel*> rows_;
  std::int32_t width_ = 0;
  TBitmap* owner_ = nullptr;
  std::uint64_t generation_ = 0;
};

class TVelkBitmap : public TBitmap {
public:
  // An empty 0 x 0 bitmap with bold 20-pixel black text and a clear brush.
  TVelkBitmap();
  ~TVelkBitmap() override;

  // Loads a JPEG (path ending ".jpg" or ".jpeg", case-sensitive) or else a BMP, then rebuilds rows.
  void LoadFromPath(const std::string& path);
  // Decodes a JPEG file into the bitmap without rebuilding the rows.
  void LoadJpeg(const std::string& path);
  // Sizes the bitmap, rebuilds the rows and fills every pixel with `pixel`.
  void Allocate(std::int32_t width, std::int32_t height, TPixel pixel);
  // Keys the bitmap to the colour of its own pixel at (x, y).
  void SetTransparentFromPixel(std::int32_t x, std::int32_t y);
  // Makes the mask for `color` (white where the pixel has it) and blackens those pixels.
  void SetTransparentColor(TColor color);
  // Writes `pixel` into every pixel of the rows the table holds; raises ERangeError when the table
  // is stale and EBitmapBusy while a pen batch draws on the picture.
  void Fill(TPixel pixel);
  // Sets the canvas font and makes its brush clear.
  void SetTextStyle(std::int32_t height, TFontStyles style, TColor color);
  // Draws the picture onto `target` at (x, y), through the mask when there is one.
  void DrawOn(TBitmap& target, std::int32_t x, std::int32_t y);
  // Converts to 24 bits per pixel and points the row table at the current rows.
  void RebuildRows();

  TPixelTable FRows;

private:
  std::unique_ptr<TVelkBitmap> FMask;
};
