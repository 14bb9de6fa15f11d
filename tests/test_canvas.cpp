// The canvas: its target, what it draws on and when it refuses. The lines themselves are the
// rasteriser's, tested with it.
#include <gtest/gtest.h>

#include <array>
#include <span>

#include "Errors.h"
#include "Graphics.h"
#include "PenBatch.h"
#include "Pictures.h"

TEST(CanvasTest, DrawingNeedsTrueColourButReadingDoesNot) {
  TBitmap bitmap;
  bitmap.TakePicture(2, 1, TPixelFormat::pf8bit, {10, 20});
  EXPECT_EQ(bitmap.Canvas().Pixel(1, 0), RGBColor(20, 20, 20));
  EXPECT_EQ(bitmap.Canvas().Pixel(2, 0), clInvalid);
  EXPECT_EQ(bitmap.Canvas().Pixel(0, -1), clInvalid);
  EXPECT_THROW(bitmap.Canvas().LineTo(1, 0), ENotSupported);
  const std::array<TPoint, 2> points{{{0, 0}, {1, 0}}};
  EXPECT_THROW(bitmap.Canvas().Polyline(points), ENotSupported);
  // A lone point is no line: it needs no true colour.
  EXPECT_NO_THROW(bitmap.Canvas().Polyline(std::span(points).first(1)));
}

// The pen stays where the last call left it: a lone point moves it as MoveTo does, a line ends on
// its end point, a polyline on its last point, and the next LineTo starts there.
TEST(CanvasTest, EachLineStartsWhereThePenWasLeft) {
  TBitmap bitmap;
  Resize(bitmap, 10, 10);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Pen.Width = 1;
  const std::array<TPoint, 1> lone{{{2, 2}}};
  canvas.Polyline(lone);
  canvas.LineTo(2, 5); // (2, 2) .. (2, 4): a thin line leaves out its last point
  canvas.LineTo(6, 5); // (2, 5) .. (5, 5)
  const std::array<TPoint, 2> walk{{{8, 0}, {8, 3}}};
  canvas.Polyline(walk); // (8, 0) .. (8, 2)
  canvas.LineTo(8, 8);   // (8, 3) .. (8, 7)
  for (std::int32_t y = 0; y < 10; ++y)
    for (std::int32_t x = 0; x < 10; ++x) {
      const bool inked =
          (x == 2 && y >= 2 && y <= 5) || (y == 5 && x >= 2 && x <= 5) || (x == 8 && y <= 7);
      EXPECT_EQ(At(bitmap, x, y), inked ? clBlack : clWhite) << x << "," << y;
    }
}

// While a pen batch draws on a bitmap its lines are the only ones there: every canvas on it refuses
// to draw, and writes nothing and tells no one. Lines elsewhere and a lone point are no lines on
// it; once the batch ends the canvases draw again.
TEST(CanvasTest, RefusesLinesWhileAPenBatchDrawsOnItsTarget) {
  TBitmap surface, other;
  Resize(surface, 20, 12);
  Resize(other, 20, 12);
  TCanvas box(surface, 5, 3, TRect{5, 3, 15, 10});
  const std::uint64_t unwritten = surface.Revision();
  const std::array<TPoint, 2> points{{{0, 0}, {8, 5}}};
  TPenMemory memory;
  {
    TPenBatch batch(surface.Canvas(), memory);
    EXPECT_THROW(box.Polyline(points), EBitmapBusy);
    EXPECT_THROW(DrawLine(box, 0, 0, 8, 5, 3), EBitmapBusy);
    EXPECT_THROW(DrawLine(surface.Canvas(), 0, 0, 8, 5, 20), EBitmapBusy);
    EXPECT_EQ(surface.Revision(), unwritten);
    EXPECT_EQ(FirstDifference(surface, other), "");
    DrawLine(other.Canvas(), 0, 0, 8, 5, 3);
    EXPECT_EQ(At(other, 0, 0), clBlack);
    EXPECT_NO_THROW(surface.Canvas().Polyline(std::span(points).first(1)));
  }
  box.Polyline(points);
  EXPECT_NE(surface.Revision(), unwritten);
  EXPECT_EQ(At(surface, 5, 3), clBlack);
}
