// Rasterising pen lines into 24-bit rows; used by the canvas, kept apart so it stays lean.
#pragma once

#include <cstddef>
#include <cstdint>

#include "PixelTypes.h"

class TInkMemo;

// Rows of 24-bit pixels and the rectangle of them a line may write (already inside the rows).
// With a memo (a pen batch's, see PenBatch.h), wide lines skip pixels it knows to be the pen's
// colour and tell it what they inked; the memo must then describe exactly these rows, Height rows
// of Width pixels, and nothing else may write them while it is in use. Without one, every line is
// drawn in full.
struct TRasterTarget {
  std::uint8_t* Pixels = nullptr;
  std::int64_t BytesPerLine = 0;
  TRect Clip;
  TInkMemo* Memo = nullptr;
  std::int32_t Width = 0, Height = 0;
};

// Draws a pen line from (x0, y0) to (x1, y1) in target coordinates; returns false when it
// certainly changed no pixel (true when it wrote, or skipped pixels the memo knew).
// Width 1 or less: a thin line without its last point. Wider: a solid line with round ends.
bool RasterLine(const TRasterTarget& target, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                std::int64_t y1, std::int32_t penWidth, TColor color);
// Draws pen lines from points[0] through points[1] .. points[count - 1], each point moved by
// (originX, originY) into target coordinates: the same pixels as RasterLine between every two
// neighbours, but after the first line each leaves out the disc around its start, which the line
// before has already inked. Returns false when it certainly changed no pixel.
bool RasterPolyline(const TRasterTarget& target, const TPoint* points, std::size_t count,
                    std::int64_t originX, std::int64_t originY, std::int32_t penWidth,
                    TColor color);
