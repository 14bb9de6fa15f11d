// Rasterising pen lines into 24-bit rows; used by the canvas, kept apart so it stays lean.
#pragma once

#include <cstddef>
#include <cstdint>

#include "PixelTypes.h"
#include "RasterTarget.h"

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
