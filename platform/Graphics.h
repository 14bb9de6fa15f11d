// Pictures held in memory: bitmaps over byte buffers, their canvas, and block transfers.
// Nothing here touches a window system; a paint box's canvas draws into its form's surface.
#pragma once

#include <cstdint>
#include <functional>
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
class TPenBatch;
class TPixelWriter;
struct TRasterTarget;
enum class TRasterOp : std::uint32_t;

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
  // Draws a line with the pen from its position to (x, y), clipped, and moves the pen there;
  // every pixel of it, whatever was drawn before. Raises EBitmapBusy while a pen batch draws on
  // the target: lines then go through the batch (TPenBatch::LineTo).
  void LineTo(std::int32_t x, std::int32_t y);
  // Moves the pen to the first point and draws lines on to each of the others in turn: the same
  // pixels as MoveTo and a LineTo per point, in one call that leaves out the pen disc each line
  // shares with the one before. The pen ends on the last point. Raises EBitmapBusy, as LineTo,
  // when there is a line to draw while a pen batch draws on the target.
  void Polyline(std::span<const TPoint> points);
  // Colour value of the pixel at (x, y), or clInvalid outside the canvas.
  TColor Pixel(std::int32_t x, std::int32_t y) const;

  // The pixels this canvas draws on, its origin within them, and its clip in target coordinates.
  TBitmap& Target() const { return *target_; }
  std::int32_t OriginX() const { return originX_; }
  std::int32_t OriginY() const { return originY_; }
  TRect ClipRect() const;
  // Tells the owner that pixels were written (presents a paint box).
  void NotifyChanged() const;

private:
  friend class TPenBatch;
  // LineTo and Polyline themselves, skipping the ink `memo` knows when a pen batch gives one.
  void DrawLineTo(std::int32_t x, std::int32_t y, TInkMemo* memo);
  void DrawPolyline(std::span<const TPoint> points, TInkMemo* memo);
  // What the pen draws on within `clip`: the pixels, the clip and the memo, if any.
  TRasterTarget PenTarget(const TRect& clip, TInkMemo* memo) const;

  TBitmap* target_;
  std::int32_t originX_ = 0, originY_ = 0;
  bool fixedClip_ = false;
  TRect clip_;
  std::function<void()> changed_;
  std::int32_t penX_ = 0, penY_ = 0;
};

// A picture in memory. Its pixels are written by its own operations (new storage), by canvas
// lines and through a TPixelWriter; while a TPenBatch draws on it, the batch's lines are the only
// writes it takes, and every other one raises EBitmapBusy.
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

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  TPixelFormat format_ = TPixelFormat::pf24bit;
  std::vector<std::uint8_t> pixels_;
  std::uint64_t generation_ = 0;
  TCanvas canvas_;
  bool penBatch_ = false; // a TPenBatch draws on this picture
};

// Write access to a bitmap's pixels through its own calls, which never hand out an address to
// write through: the one way to write pixels besides the bitmap's new storage and the canvas's
// lines. Refused, like every other write, while a pen batch draws on the bitmap.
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
// Raises EBitmapBusy while a pen batch draws on the destination.
void BitBlt(TCanvas& dest, std::int32_t destX, std::int32_t destY, std::int32_t width,
            std::int32_t height, const TCanvas& source, std::int32_t sourceX, std::int32_t sourceY,
            TRasterOp rop);
