/*
 * Test helpers for pictures in memory. Single pixels are written through a TPixelWriter and read
 * back through the canvas, and pictures are compared row by row. ReferenceLine is a slow line
 * drawer to set against the canvas: thin pens use an integer stepping rule and wide pens use
 * InsideWidePen on every pixel near the segment. TBatchRun keeps one TPenBatch open over one
 * TPenMemory while the lines stay on the same canvas.
 */
#include "Pictures.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Coordinates arrive as 64-bit so callers can pass wide values, and are narrowed to the writer's
// 32-bit range here.
void Store(const TPixelWriter& pixels, std::int64_t x, std::int64_t y, TColor color) {
  pixels.Store(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), color);
}

} // namespace

void Resize(TBitmap& bitmap, std::int32_t width, std::int32_t height) {
  bitmap.SetWidth(width);
  bitmap.SetHeight(height);
}

void SetColor(TBitmap& bitmap, std::int64_t x, std::int64_t y, TColor color) {
  Store(TPixelWriter(bitmap), x, y, color);
}

void Fill(TBitmap& bitmap, TColor color) {
  TPixelWriter(bitmap).Fill(TRect{0, 0, bitmap.Width(), bitmap.Height()}, color);
}

// Red is x + 1, green is y + 1 and blue is the seed, each cut to 8 bits. For example, (0, 0) with
// seed 7 gives RGB(1, 1, 7). Colours repeat only every 256 pixels along a row or column.
void FillDistinct(TBitmap& bitmap, int seed) {
  const TPixelWriter pixels(bitmap);
  for (std::int32_t y = 0; y < bitmap.Height(); ++y)
    for (std::int32_t x = 0; x < bitmap.Width(); ++x)
      Store(pixels, x, y,
            RGBColor(static_cast<std::uint8_t>(x + 1), static_cast<std::uint8_t>(y + 1),
                     static_cast<std::uint8_t>(seed)));
}

std::vector<std::uint8_t> PixelsOf(const TBitmap& bitmap) {
  std::vector<std::uint8_t> all;
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* row = bitmap.ScanLine(y);
    all.insert(all.end(), row, row + bitmap.BytesPerLine());
  }
  return all;
}

// Whole rows are compared with memcmp first, and pixels are read only in a row that differs. Rows
// go from y = 0 down and pixels from left to right, so the result is the topmost differing pixel,
// then the leftmost in that row.
std::string FirstDifference(TBitmap& a, TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat())
    return "different size or format";
  for (std::int32_t y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), static_cast<std::size_t>(a.BytesPerLine())) != 0)
      for (std::int32_t x = 0; x < a.Width(); ++x)
        if (a.Canvas().Pixel(x, y) != b.Canvas().Pixel(x, y))
          return "pixel " + std::to_string(x) + "," + std::to_string(y);
  return "";
}

TColor At(TBitmap& bitmap, std::int32_t x, std::int32_t y) {
  return bitmap.Canvas().Pixel(x, y);
}

std::pair<int, int> InkedSpan(TBitmap& bitmap, std::int32_t row) {
  // The start values give first > last for a row with no ink. For example, a width of 10 and a
  // blank row return {10, -1}.
  int first = bitmap.Width(), last = -1;
  for (std::int32_t x = 0; x < bitmap.Width(); ++x)
    if (At(bitmap, x, row) != clWhite) {
      first = std::min(first, x);
      last = x;
    }
  return {first, last};
}

int InkedInColumn(TBitmap& bitmap, std::int32_t column) {
  int count = 0;
  for (std::int32_t y = 0; y < bitmap.Height(); ++y)
    count += At(bitmap, column, y) != clWhite ? 1 : 0;
  return count;
}

void ReferenceLine(TBitmap& bitmap, TRect clip, std::int64_t originX, std::int64_t originY,
                   std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                   std::int32_t width, TColor color) {
  // The endpoints are moved by the canvas origin first, so clipping and plotting work in bitmap
  // coordinates.
  x0 += originX;
  x1 += originX;
  y0 += originY;
  y1 += originY;
  const TPixelWriter pixels(bitmap);
  const auto plot = [&](std::int64_t x, std::int64_t y) {
    if (x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom)
      Store(pixels, x, y, color);
  };
  // Thin pen: one pixel is plotted for each step along the longer axis, and the last point is left
  // out. When both ends are the same point, major is 0 and nothing is drawn, so the division below
  // never sees zero.
  if (width <= 1) {
    // One pixel per major step, minor offset rounded with ties towards the start, no last point.
    const std::int64_t adx = std::abs(x1 - x0), ady = std::abs(y1 - y0);
    const std::int64_t major = std::max(adx, ady), minor = std::min(adx, ady);
    for (std::int64_t i = 0; i < major; ++i) {
      // This is floor((2·i·minor + major − 1) / (2·major)), which rounds i·minor/major to the
      // nearest integer with halves going down. For example, with major 4 and minor 2: i = 1 gives
      // 7/8 = 0 (0.5 goes to 0), and i = 3 gives 15/8 = 1 (1.5 goes to 1). Int128 keeps 2·i·minor
      // from overflowing for 64-bit spans.
      const auto offset =
          static_cast<std::int64_t>((Int128{2} * i * minor + major - 1) / (2 * major));
      const std::int64_t along = i, across = offset;
      const std::int64_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
      // When x is the longer axis, the step runs along x and the rounded offset along y; otherwise
      // the two are swapped. Each is signed towards the end point.
      if (adx >= ady)
        plot(x0 + sx * along, y0 + sy * across);
      else
        plot(x0 + sx * across, y0 + sy * along);
    }
    return;
  }
  // Wide pen: only pixels inside the segment's bounding box, grown by the whole width on every
  // side and clipped, are tested. That margin covers the pen's reach around both ends.
  const std::int64_t reach = width;
  const std::int64_t left = std::max<std::int64_t>(clip.Left, std::min(x0, x1) - reach);
  const std::int64_t right = std::min<std::int64_t>(clip.Right, std::max(x0, x1) + reach);
  const std::int64_t top = std::max<std::int64_t>(clip.Top, std::min(y0, y1) - reach);
  const std::int64_t bottom = std::min<std::int64_t>(clip.Bottom, std::max(y0, y1) + reach);
  // When every endpoint is below 2^20 in magnitude, 64-bit arithmetic holds InsideWidePen's
  // products and the faster type is used. Otherwise every test uses Int128.
  const auto near = [](std::int64_t v) { return std::abs(v) < (1 << 20); };
  const bool small = near(x0) && near(y0) && near(x1) && near(y1);
  for (std::int64_t y = top; y < bottom; ++y)
    for (std::int64_t x = left; x < right; ++x)
      if (small ? InsideWidePen<std::int64_t>(x, y, x0, y0, x1, y1, width)
                : InsideWidePen<Int128>(x, y, x0, y0, x1, y1, width))
        plot(x, y);
}

void DrawLine(TCanvas& canvas, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
              std::int32_t width, TColor color) {
  canvas.Pen.Width = width;
  canvas.Pen.Color = color;
  canvas.MoveTo(x0, y0);
  canvas.LineTo(x1, y1);
}

// MoveTo goes straight to the canvas, while the LineTo goes through the batch, so the batch draws
// the stroke from the canvas's current position and pen.
void DrawLine(TPenBatch& batch, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
              std::int32_t width, TColor color) {
  TCanvas& canvas = batch.Canvas();
  canvas.Pen.Width = width;
  canvas.Pen.Color = color;
  canvas.MoveTo(x0, y0);
  batch.LineTo(x1, y1);
}

// The optional holds at most one batch, so a batch on another canvas is ended before a new one is
// made. Each new batch is built over the same memory_.
TPenBatch& TBatchRun::On(TCanvas& canvas) {
  if (batch_ && &batch_->Canvas() != &canvas)
    batch_.reset();
  if (!batch_)
    batch_.emplace(canvas, memory_);
  return *batch_;
}
