// Shared by the tests of pictures in memory: pixels set and read one at a time, pictures compared,
// and the pen's line rules written the slow way, to hold the fast drawing against.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Graphics.h"
#include "PenBatch.h"

__extension__ typedef __int128 Int128;

// Sets the size, keeping the format.
void Resize(TBitmap& bitmap, std::int32_t width, std::int32_t height);
// Writes one pixel through a writer of its own.
void SetColor(TBitmap& bitmap, std::int64_t x, std::int64_t y, TColor color);
// Writes every pixel.
void Fill(TBitmap& bitmap, TColor color);
// Every pixel a different colour, so a misplaced copy shows.
void FillDistinct(TBitmap& bitmap, int seed);
// All the picture's bytes, row 0 first.
std::vector<std::uint8_t> PixelsOf(const TBitmap& bitmap);
// Empty when both pictures are the same, else where they first differ.
std::string FirstDifference(TBitmap& a, TBitmap& b);
// The colour at (x, y), as the canvas reads it.
TColor At(TBitmap& bitmap, std::int32_t x, std::int32_t y);
// Pixels of one row that are not white, as [first, last]; first > last when none.
std::pair<int, int> InkedSpan(TBitmap& bitmap, std::int32_t row);
// How many pixels of one column are not white.
int InkedInColumn(TBitmap& bitmap, std::int32_t column);

// Wide pen: in doubled coordinates, pixel centre (2x + o, 2y + o), o = 1 for even widths;
// set iff its squared distance to the segment (2x0, 2y0)-(2x1, 2y1) is <= width^2.
// Int must hold the squared products (64 bits do for coordinates within 2^20).
template <typename Int = Int128>
bool InsideWidePen(std::int64_t x, std::int64_t y, std::int64_t x0, std::int64_t y0,
                   std::int64_t x1, std::int64_t y1, std::int64_t width) {
  const std::int64_t o = width % 2 == 0 ? 1 : 0;
  const Int cx = 2 * x + o, cy = 2 * y + o;
  const Int ax = 2 * x0, ay = 2 * y0, bx = 2 * x1, by = 2 * y1;
  const Int dx = bx - ax, dy = by - ay, vx = cx - ax, vy = cy - ay;
  const Int dot = vx * dx + vy * dy, lengthSq = dx * dx + dy * dy;
  const Int widthSq = Int{width} * width;
  if (dot <= 0)
    return vx * vx + vy * vy <= widthSq;
  if (dot >= lengthSq)
    return (cx - bx) * (cx - bx) + (cy - by) * (cy - by) <= widthSq;
  const Int cross = vx * dy - vy * dx;
  return cross * cross <= widthSq * lengthSq;
}

// Draws like a canvas at (originX, originY) clipped to `clip`, one pixel at a time.
void ReferenceLine(TBitmap& bitmap, TRect clip, std::int64_t originX, std::int64_t originY,
                   std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                   std::int32_t width, TColor color);

// MoveTo and LineTo with a pen of this width and colour.
void DrawLine(TCanvas& canvas, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
              std::int32_t width, TColor color = clBlack);
// The same line through a pen batch, with its canvas's pen.
void DrawLine(TPenBatch& batch, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
              std::int32_t width, TColor color = clBlack);

// Pen batches as a run of lines needs them, over one memory: the batch stays open while the lines
// keep to one canvas, so its memo carries across them, and a new one opens when they change
// canvas or after End (before anything else writes the picture).
class TBatchRun {
public:
  // The open batch on `canvas`, opened now if there is none on it.
  TPenBatch& On(TCanvas& canvas);
  // Ends the open batch, if any.
  void End() { batch_.reset(); }

private:
  TPenMemory memory_;
  std::optional<TPenBatch> batch_;
};
