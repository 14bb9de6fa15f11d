// The canvas: its target, what it draws on and when it refuses. The lines themselves are the
// rasteriser's, tested with it.
#include <gtest/gtest.h>

#include <array>
#include <span>

#include "Errors.h"
#include "Graphics.h"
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

// A line must not run while pixels may be written behind the pen's back: while a writer holds a
// bitmap, every canvas on it refuses lines, and only those. Writers may nest.
TEST(CanvasTest, RefusesLinesWhileAWriterHoldsItsTarget) {
  TBitmap surface, other, patch;
  Resize(surface, 20, 12);
  Resize(other, 20, 12);
  Resize(patch, 2, 2);
  Fill(patch, clBlack);
  int changes = 0;
  TCanvas box(surface, 5, 3, TRect{5, 3, 15, 10}, [&] { ++changes; });
  const std::array<TPoint, 2> points{{{0, 0}, {8, 5}}};
  {
    const TPixelWriter outer(surface);
    {
      const TPixelWriter inner(surface);
      EXPECT_THROW(box.Polyline(points), ERangeError);
    }
    EXPECT_THROW(DrawLine(box, 0, 0, 8, 5, 3), ERangeError);
    EXPECT_THROW(DrawLine(surface.Canvas(), 0, 0, 8, 5, 20), ERangeError);
    EXPECT_EQ(changes, 0);
    // Drawing elsewhere, a lone point and a blit are no lines on this surface.
    DrawLine(other.Canvas(), 0, 0, 8, 5, 3);
    EXPECT_EQ(At(other, 0, 0), clBlack);
    surface.Canvas().Polyline(std::span(points).first(1));
    EXPECT_EQ(surface.Canvas().PenX(), 0);
    BitBlt(surface.Canvas(), 18, 10, 2, 2, patch.Canvas(), 0, 0, SRCCOPY);
    EXPECT_EQ(At(surface, 19, 11), clBlack);
  }
  box.Polyline(points);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(At(surface, 5, 3), clBlack);
}
