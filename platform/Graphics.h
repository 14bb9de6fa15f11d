// Pictures held in memory: bitmaps over byte buffers, their canvas, and block transfers.
// Nothing here touches a window system; a paint box's canvas draws into its form's surface.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "FlagSet.h"
#include "PixelTypes.h"

enum class TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A set of font styles.
using TFontStyles = TFlagSet<TFontStyle>;

enum class TBrushStyle { bsSolid, bsClear };

struct TPen {
  TColor Color = clBlack;
  std::int32_t Width = 1;
};

struct TFont {
  std::string Name;
  std::int32_t Height = -12;
  TFontStyles Style;
  TColor Color = clBlack;
};

struct TBrush {
  TBrushStyle Style = TBrushStyle::bsSolid;
  TColor Color = clWhite;
};

class TBitmap;
class TInkMemo;
class TPixelWriter;
struct TRasterTarget;

// Drawing state and operations over a 24-bit target. A bitmap's canvas draws on the whole
// bitmap; a paint box's canvas draws on a clipped region of its form's surface.
class TCanvas {
public:
  TPen Pen;
  TFont Font;   // inert: holds the text style a picture is given, but nothing draws text
  TBrush Brush; // inert: kept as the program sets it, but nothing fills with it

  // A canvas drawing on the whole of `target`.
  explicit TCanvas(TBitmap& target);
  // A canvas drawing on `target` with (0, 0) at `origin`, clipped to `clip` (target coordinates);
  // `changed` runs after every operation that wrote pixels.
  TCanvas(TBitmap& target, std::int32_t originX, std::int32_t originY, TRect clip,
          std::function<void()> changed);

  // Moves this region-bound canvas's origin and clip (a paint box that moved); the pen stays.
  void SetRegion(std::int32_t originX, std::int32_t originY, TRect clip);

  // Moves the pen to (x, y) without drawing.
  void MoveTo(std::int32_t x, std::int32_t y);
  // Draws a line with the pen from its position to (x, y), clipped, and moves the pen there.
  // Raises ERangeError while a TPixelWriter on the target lives.
  void LineTo(std::int32_t x, std::int32_t y);
  // Moves the pen to the first point and draws lines on to each of the others in turn: the same
  // pixels as MoveTo and a LineTo per point, in one call that leaves out the pen disc each line
  // shares with the one before. The pen ends on the last point. Raises ERangeError, as LineTo,
  // when there is a line to draw while a TPixelWriter on the target lives.
  void Polyline(std::span<const TPoint> points);
  // Colour value of the pixel at (x, y), or clInvalid outside the canvas.
  TColor Pixel(std::int32_t x, std::int32_t y) const;
  // Current pen position.
  std::int32_t PenX() const { return penX_; }
  std::int32_t PenY() const { return penY_; }

  // The pixels this canvas draws on, its origin within them, and its clip in target coordinates.
  TBitmap& Target() const { return *target_; }
  std::int32_t OriginX() const { return originX_; }
  std::int32_t OriginY() const { return originY_; }
  TRect ClipRect() const;
  // Tells the owner that pixels were written (presents a paint box).
  void NotifyChanged() const;

private:
  // What the pen draws on within `clip`: the pixels, the clip and the memo of known ink.
  TRasterTarget PenTarget(const TRect& clip) const;
  // Raises ERangeError while a writer holds the target's rows: the pen must not learn ink that a
  // write through them may take away again.
  void RequireNoWriter() const;

  TBitmap* target_;
  std::int32_t originX_ = 0, originY_ = 0;
  bool fixedClip_ = false;
  TRect clip_;
  std::function<void()> changed_;
  std::int32_t penX_ = 0, penY_ = 0;
};

// A picture in memory. While a TPixelWriter on it lives, whatever would give it new storage (a
// new size, format or picture, a mask) raises ERangeError instead.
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
  // Writing goes through a TPixelWriter.
  const std::uint8_t* ScanLine(std::int32_t row) const;
  // Changes whenever the pixel storage is replaced, so old row addresses can be recognised.
  std::uint64_t StorageGeneration() const { return generation_; }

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
  // The one way to new storage: the picture becomes `pixels` (BytesPerLine x height bytes in
  // `format`), old row addresses are recognisably stale and the pen forgets what it inked.
  // Raises ERangeError while a writer lives, whose addresses must stay good.
  void ReplaceStorage(std::int32_t width, std::int32_t height, TPixelFormat format,
                      std::vector<std::uint8_t> pixels);
  // Pixels may be written behind the pen's back: the next line starts with an empty memo.
  void ForgetInk() { inkForgotten_ = true; }
  // What the pen has inked, made current for the picture as it is now; for drawing lines.
  TInkMemo& InkMemo();
  // Row 0's address without forgetting the ink, for the canvas's own drawing.
  std::uint8_t* PixelsForPen() { return pixels_.data(); }
  void Reallocate(std::int32_t width, std::int32_t height);

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  TPixelFormat format_ = TPixelFormat::pf24bit;
  std::vector<std::uint8_t> pixels_;
  std::uint64_t generation_ = 0;
  TCanvas canvas_;
  std::unique_ptr<TInkMemo> inkMemo_;
  bool inkForgotten_ = true;
  std::int32_t writers_ = 0; // TPixelWriters alive on this bitmap
};

// Write access to a bitmap's rows, for as long as this object lives: the one way to write pixels
// other than the canvas's pen and the bitmap's own operations. Made, it tells the pen to forget
// what it has inked; while it lives the bitmap refuses lines (and new storage), so no line can
// learn ink that a write through these rows takes away, and every address it gives stays good.
// Keep it for a block of writes, not across drawing.
class TPixelWriter {
public:
  // Opens `bitmap` for writing; several writers may be open on one bitmap.
  explicit TPixelWriter(TBitmap& bitmap);
  ~TPixelWriter();
  TPixelWriter(const TPixelWriter&) = delete;
  TPixelWriter& operator=(const TPixelWriter&) = delete;

  // Address of row `row`, row 0 on top, for reading and writing while this writer lives; raises
  // ERangeError outside 0 .. Height-1.
  std::uint8_t* ScanLine(std::int32_t row) const;
  // The bitmap this writer writes.
  const TBitmap& Bitmap() const { return bitmap_; }

private:
  TBitmap& bitmap_;
};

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
void BitBlt(TCanvas& dest, std::int32_t destX, std::int32_t destY, std::int32_t width,
            std::int32_t height, const TCanvas& source, std::int32_t sourceX, std::int32_t sourceY,
            TRasterOp rop);
