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
  // A lone point only moves the pen, as MoveTo does.
  bitmap.Canvas().Polyline(std::span(points).first(1));
  EXPECT_EQ(bitmap.Canvas().PenX(), 0);
}

// While a pen batch draws on a bitmap its lines are the only ones there: every canvas on it refuses
// to draw, and writes nothing and tells no one. Lines elsewhere and a lone point are no lines on
// it; once the batch ends the canvases draw again.
TEST(CanvasTest, RefusesLinesWhileAPenBatchDrawsOnItsTarget) {
  TBitmap surface, other;
  Resize(surface, 20, 12);
  Resize(other, 20, 12);
  int changes = 0;
  TCanvas box(surface, 5, 3, TRect{5, 3, 15, 10}, [&] { ++changes; });
  const std::array<TPoint, 2> points{{{0, 0}, {8, 5}}};
  TPenMemory memory;
  {
    TPenBatch batch(surface.Canvas(), memory);
    EXPECT_THROW(box.Polyline(points), EBitmapBusy);
    EXPECT_THROW(DrawLine(box, 0, 0, 8, 5, 3), EBitmapBusy);
    EXPECT_THROW(DrawLine(surface.Canvas(), 0, 0, 8, 5, 20), EBitmapBusy);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(FirstDifference(surface, other), "");
    DrawLine(other.Canvas(), 0, 0, 8, 5, 3);
    EXPECT_EQ(At(other, 0, 0), clBlack);
    surface.Canvas().Polyline(std::span(points).first(1));
    EXPECT_EQ(surface.Canvas().PenX(), 0);
  }
  box.Polyline(points);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(At(surface, 5, 3), clBlack);
}
