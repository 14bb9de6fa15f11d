// A canvas: the pen, font and brush a picture is drawn with, and its lines. It draws on a bitmap
// (all of it, or a clipped region with its own origin) and only writes pixels: whoever shows the
// picture finds out that it changed from the bitmap's revision.
#pragma once

#include <cstdint>
#include <span>
#include <string>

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
struct TRasterTarget;

// Drawing state and operations over a 24-bit target. A bitmap's canvas draws on the whole
// bitmap; a paint box's canvas draws on a clipped region of its form's surface. A const canvas
// only reads: it hands out its target as const.
class TCanvas {
public:
  TPen Pen;
  TFont Font;   // inert: holds the text style a picture is given, but nothing draws text
  TBrush Brush; // inert: kept as the program sets it, but nothing fills with it

  // A canvas drawing on the whole of `target`.
  explicit TCanvas(TBitmap& target);
  // A canvas drawing on `target` with (0, 0) at `origin`, clipped to `clip` (target coordinates).
  TCanvas(TBitmap& target, std::int32_t originX, std::int32_t originY, TRect clip);
  // A copy would be a second way to the target's pixels, writable even from a const canvas.
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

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
  TBitmap& Target() { return *target_; }
  const TBitmap& Target() const { return *target_; }
  std::int32_t OriginX() const { return originX_; }
  std::int32_t OriginY() const { return originY_; }
  TRect ClipRect() const;

private:
  friend class TPenBatch;
  // LineTo and Polyline themselves, skipping the ink `memo` knows when a pen batch gives one.
  void DrawLineTo(std::int32_t x, std::int32_t y, TInkMemo* memo);
  void DrawPolyline(std::span<const TPoint> points, TInkMemo* memo);
  // What the pen draws on within `clip`: the pixels, the clip and the memo, if any.
  TRasterTarget PenTarget(const TRect& clip, TInkMemo* memo);

  TBitmap* target_;
  std::int32_t originX_ = 0, originY_ = 0;
  bool fixedClip_ = false;
  TRect clip_;
  std::int32_t penX_ = 0, penY_ = 0;
};
