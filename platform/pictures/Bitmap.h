// A picture in memory over a byte buffer, in one of three pixel formats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"
#include "PixelTypes.h"

// A picture in memory. Its pixels are written by its own operations (new storage), by canvas
// lines and through a TPixelWriter; while a TPenBatch draws on it, the batch's lines are the only
// writes it takes, and every other one raises EBitmapBusy. A const bitmap gives no way to write.
class TBitmap {
public:
  TBitmap();
  virtual ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  // Changes the width, reallocating the picture; kept pixels stay, new ones are white.
  // Raises EInvalidGraphic for a negative or oversized value.
  void SetWidth(std::int32_t width);
  // Changes the height, like SetWidth.
  void SetHeight(std::int32_t height);

  TPixelFormat PixelFormat() const { return format_; }
  // Converts the picture to `format`, keeping colours (1-bit: 0 black, 1 white; 8-bit: grey).
  // Converting to 1 bit keeps pure white as 1 and everything else as 0.
  void SetPixelFormat(TPixelFormat format);

  // Bytes in one row of the current format.
  std::int32_t BytesPerLine() const;
  // Address of row `row`, row 0 on top, for reading; raises ERangeError outside 0 .. Height-1.
  // Writing goes through a TPixelWriter's own calls.
  const std::uint8_t* ScanLine(std::int32_t row) const;
  // Changes whenever the pixel storage is replaced, so old row addresses can be recognised.
  std::uint64_t StorageGeneration() const { return generation_; }
  // Changes whenever pixels may have been written, by any of the ways above: whoever shows the
  // picture compares it with the revision it showed last.
  std::uint64_t Revision() const { return revision_; }

  // Reads a BMP file (raises EFOpenError or EInvalidGraphic; the picture is unchanged then).
  void LoadFromFile(const std::string& path);
  // Takes a copy of another bitmap's picture: size, format and pixels.
  void Assign(const TBitmap& source);
  // Takes a decoded picture over, in its own format.
  void TakePicture(std::int32_t width, std::int32_t height, TPixelFormat format,
                   std::vector<std::uint8_t> pixels);
  // Turns the picture into a 1-bit mask of the same size: 1 (white) where the pixel's colour
  // equals `key`, 0 (black) everywhere else.
  void Mask(TColor key);

  TCanvas& Canvas() { return canvas_; }
  // The canvas, for reading pixels only.
  const TCanvas& Canvas() const { return canvas_; }

private:
  friend class TCanvas;
  friend class TPixelWriter;
  friend class TPenBatch;
  // The one way to new storage: the picture becomes `pixels` (BytesPerLine x height bytes in
  // `format`) and old row addresses are recognisably stale. Raises EBitmapBusy while a pen batch
  // draws on the picture.
  void ReplaceStorage(std::int32_t width, std::int32_t height, TPixelFormat format,
                      std::vector<std::uint8_t> pixels);
  // Raises EBitmapBusy while a pen batch draws on the picture: every write but the batch's own
  // lines asks here first.
  void RequireNoPenBatch() const;
  void Reallocate(std::int32_t width, std::int32_t height);
  // Every write calls this once it may have changed pixels.
  void MarkWritten() { ++revision_; }

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  TPixelFormat format_ = TPixelFormat::pf24bit;
  std::vector<std::uint8_t> pixels_;
  std::uint64_t generation_ = 0;
  std::uint64_t revision_ = 0;
  TCanvas canvas_;
  bool penBatch_ = false; // a TPenBatch draws on this picture
};
