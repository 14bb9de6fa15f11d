// Pen lines and polylines, drawn through the canvas and held against the per-pixel rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "Graphics.h"
#include "Pictures.h"

TEST(LineTest, ThinLineLeavesOutItsLastPoint) {
  struct Case {
    std::int32_t x0, y0, x1, y1;
    std::vector<std::pair<int, int>> pixels;
  };
  const Case cases[] = {
      {1, 1, 5, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {5, 4, 5, 1, {{5, 4}, {5, 3}, {5, 2}}},
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {6, 6, 3, 3, {{6, 6}, {5, 5}, {4, 4}}},
      {2, 2, 2, 2, {}},
  };
  for (std::int32_t width : {0, 1})
    for (const Case& c : cases) {
      TBitmap bitmap;
      Resize(bitmap, 8, 8);
      DrawLine(bitmap.Canvas(), c.x0, c.y0, c.x1, c.y1, width);
      for (std::int32_t y = 0; y < 8; ++y)
        for (std::int32_t x = 0; x < 8; ++x) {
          const bool inked =
              std::find(c.pixels.begin(), c.pixels.end(), std::pair{x, y}) != c.pixels.end();
          EXPECT_EQ(At(bitmap, x, y), inked ? clBlack : clWhite)
              << c.x0 << "," << c.y0 << "->" << c.x1 << "," << c.y1 << " at " << x << "," << y;
        }
    }
}

TEST(LineTest, WideLineIsAsThickAsThePen) {
  for (std::int32_t width = 2; width <= 9; ++width) {
    TBitmap bitmap;
    Resize(bitmap, 60, 60);
    DrawLine(bitmap.Canvas(), 10, 20, 40, 20, width);
    EXPECT_EQ(InkedInColumn(bitmap, 25), width) << "horizontal, width " << width;
    Fill(bitmap, clWhite);
    DrawLine(bitmap.Canvas(), 30, 5, 30, 50, width);
    const auto [first, last] = InkedSpan(bitmap, 25);
    EXPECT_EQ(last - first + 1, width) << "vertical, width " << width;
    Fill(bitmap, clWhite);
    // Along a row a 45-degree line of width w is w * sqrt(2) wide.
    DrawLine(bitmap.Canvas(), 5, 5, 55, 55, width);
    const auto [dFirst, dLast] = InkedSpan(bitmap, 30);
    EXPECT_NEAR(dLast - dFirst + 1, width * 1.41421356, 1.0) << "diagonal, width " << width;
    EXPECT_TRUE(dFirst <= 30 && dLast >= 30);
  }
}

TEST(LineTest, WideLineHasRoundEnds) {
  TBitmap bitmap;
  Resize(bitmap, 50, 40);
  DrawLine(bitmap.Canvas(), 10, 20, 30, 20, 9); // radius 4.5 around each end
  EXPECT_EQ(At(bitmap, 34, 20), clBlack);
  EXPECT_EQ(At(bitmap, 35, 20), clWhite);
  EXPECT_EQ(At(bitmap, 33, 23), clBlack); // distance 4.24
  EXPECT_EQ(At(bitmap, 33, 24), clWhite); // distance 5: a square cap would reach it
  EXPECT_EQ(At(bitmap, 7, 17), clBlack);
  EXPECT_EQ(At(bitmap, 6, 16), clWhite);
  EXPECT_EQ(At(bitmap, 30, 20), clBlack); // unlike a thin pen, the end point is drawn

  // A zero-length segment is a disc: symmetric, 9 across, corners left out.
  TBitmap disc;
  Resize(disc, 20, 20);
  DrawLine(disc.Canvas(), 10, 10, 10, 10, 9);
  for (std::int32_t d = -5; d <= 5; ++d) {
    const TColor expected = std::abs(d) <= 4 ? clBlack : clWhite;
    EXPECT_EQ(At(disc, 10 + d, 10), expected) << d;
    EXPECT_EQ(At(disc, 10, 10 + d), expected) << d;
  }
  EXPECT_EQ(At(disc, 6, 6), clWhite);
  EXPECT_EQ(At(disc, 7, 7), clBlack);
}

TEST(LineTest, ConsecutiveSegmentsJoinWithoutGaps) {
  const std::array<std::pair<int, int>, 5> points = {
      {{10, 40}, {30, 10}, {50, 42}, {70, 12}, {72, 45}}};
  for (std::int32_t width : {2, 3, 6}) {
    TBitmap bitmap;
    Resize(bitmap, 90, 60);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen.Width = width;
    canvas.MoveTo(points[0].first, points[0].second);
    for (std::size_t i = 1; i < points.size(); ++i)
      canvas.LineTo(points[i].first, points[i].second);
    // Around every joint, the whole pen disc is inked.
    for (const auto& [px, py] : points)
      for (std::int32_t y = py - width; y <= py + width; ++y)
        for (std::int32_t x = px - width; x <= px + width; ++x)
          if (InsideWidePen(x, y, px, py, px, py, width)) {
            EXPECT_EQ(At(bitmap, x, y), clBlack)
                << "width " << width << " near " << px << "," << py;
          }
    // And the stroke is one 4-connected piece.
    std::vector<bool> seen(90 * 60);
    std::vector<std::pair<int, int>> stack{{points[0]}};
    seen[static_cast<std::size_t>(points[0].second * 90 + points[0].first)] = true;
    while (!stack.empty()) {
      const auto [x, y] = stack.back();
      stack.pop_back();
      for (const auto& [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}) {
        const auto index = static_cast<std::size_t>(ny * 90 + nx);
        if (At(bitmap, nx, ny) == clBlack && !seen[index]) {
          seen[index] = true;
          stack.push_back({nx, ny});
        }
      }
    }
    for (std::int32_t y = 0; y < 60; ++y)
      for (std::int32_t x = 0; x < 90; ++x)
        if (At(bitmap, x, y) == clBlack) {
          EXPECT_TRUE(seen[static_cast<std::size_t>(y * 90 + x)]) << x << "," << y;
        }
  }
}

// A line on a small bitmap must be exactly the matching window of the same line drawn
// unclipped on a big one, whichever edges it crosses.
TEST(LineTest, ClippedLinesMatchTheUnclippedDrawing) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> xs(-30, 70), ys(-30, 60), widths(1, 12);
  for (int i = 0; i < 200; ++i) {
    const int x0 = xs(random), y0 = ys(random), x1 = xs(random), y1 = ys(random);
    const int width = widths(random);
    TBitmap small, big;
    Resize(small, 40, 30);
    Resize(big, 200, 190);
    DrawLine(small.Canvas(), x0, y0, x1, y1, width);
    DrawLine(big.Canvas(), x0 + 80, y0 + 80, x1 + 80, y1 + 80, width);
    for (std::int32_t y = 0; y < 30; ++y)
      for (std::int32_t x = 0; x < 40; ++x)
        ASSERT_EQ(At(small, x, y), At(big, x + 80, y + 80))
            << x0 << "," << y0 << "->" << x1 << "," << y1 << " width " << width << " at " << x
            << "," << y;
  }
}

TEST(LineTest, PaintBoxCanvasClipsLinesToItsRegion) {
  TBitmap surface, expected;
  Resize(surface, 50, 40);
  Resize(expected, 50, 40);
  const TRect clip{8, 6, 37, 31};
  TCanvas box(surface, 4, 3, clip);
  const std::uint64_t unwritten = surface.Revision();
  const std::int32_t lines[][5] = {
      {-20, 10, 70, 12, 7}, {20, -30, 15, 60, 4}, {-10, -10, 60, 50, 1}, {30, 25, 31, 25, 12}};
  for (const auto& l : lines) {
    DrawLine(box, l[0], l[1], l[2], l[3], l[4], RGBColor(200, 30, 60));
    ReferenceLine(expected, clip, 4, 3, l[0], l[1], l[2], l[3], l[4], RGBColor(200, 30, 60));
  }
  EXPECT_EQ(FirstDifference(surface, expected), "");
  const std::uint64_t written = surface.Revision();
  EXPECT_NE(written, unwritten);
  DrawLine(box, 100, 100, 120, 100, 5);
  EXPECT_EQ(surface.Revision(), written) << "a line wholly outside writes nothing";
}

// The span filler against the per-pixel rule on the scene's size, lines running well outside, in
// pen batches of ten lines on one canvas, so the memo of each batch carries across its lines.
TEST(LineTest, RandomSegmentsMatchThePerPixelRule) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> xs(-160, 560), ys(-160, 410), widths(1, 31), pick(0, 4);
  const TColor colours[] = {clBlack, RGBColor(255, 0, 0), RGBColor(12, 200, 99),
                            RGBColor(128, 128, 128), clWhite};
  TBitmap fast, reference;
  Resize(fast, 400, 256);
  Resize(reference, 400, 256);
  const TRect whole{0, 0, 400, 256};
  const TRect boxClip{30, 20, 380, 240};
  TCanvas box(fast, 17, -9, boxClip);
  const std::uint64_t unwritten = fast.Revision();
  TBatchRun batches;
  for (int i = 0; i < 300; ++i) {
    const int x0 = xs(random), y0 = ys(random);
    // Some segments short or of zero length, where the end discs dominate.
    const int x1 = i % 5 == 0 ? x0 + pick(random) : xs(random);
    const int y1 = i % 5 == 0 ? y0 - pick(random) : ys(random);
    const int width = widths(random);
    const TColor colour = colours[pick(random)];
    const bool inBox = i / 10 % 2 == 1;
    DrawLine(batches.On(inBox ? box : fast.Canvas()), x0, y0, x1, y1, width, colour);
    ReferenceLine(reference, inBox ? boxClip : whole, inBox ? 17 : 0, inBox ? -9 : 0, x0, y0, x1,
                  y1, width, colour);
    ASSERT_EQ(FirstDifference(fast, reference), "")
        << "segment " << i << ": " << x0 << "," << y0 << "->" << x1 << "," << y1 << " width "
        << width;
  }
  EXPECT_NE(fast.Revision(), unwritten);
}

// Short lines are replayed from runs worked out once per width and shape; the same shape met
// again half off the picture, through a clipped box or in another colour, in pen batches of a few
// lines, must still follow the rule.
TEST(LineTest, RepeatedShapesAnywhereMatchThePerPixelRule) {
  struct Shape {
    std::int32_t dx, dy, width;
  } shapes[] = {{0, 0, 2}, {0, 0, 31}, {-7, -3, 31}, {5, 12, 2},  {63, -63, 9}, {-63, 63, 30},
                {1, 0, 3}, {0, -1, 4}, {-20, 9, 17}, {64, 10, 6}, {13, 64, 5},  {-2, 5, 63}};
  const TColor colours[] = {clBlack, clWhite, RGBColor(90, 90, 90), RGBColor(255, 0, 0)};
  std::mt19937 random(31337);
  std::uniform_int_distribution<int> xs(-70, 190), ys(-70, 160);
  TBitmap fast, reference;
  Resize(fast, 120, 90);
  Resize(reference, 120, 90);
  const TRect whole{0, 0, 120, 90};
  const TRect boxClip{11, 7, 101, 83};
  TCanvas box(fast, -5, 4, boxClip);
  TBatchRun batches;
  int drawn = 0;
  for (const Shape& shape : shapes)
    for (int i = 0; i < 30; ++i, ++drawn) {
      // The first of each shape lies mostly off the picture, so its runs are learnt clipped.
      const int x0 = i == 0 ? -shape.dx - 3 : xs(random), y0 = i == 0 ? 88 : ys(random);
      const TColor colour = colours[drawn % 4];
      const bool inBox = drawn / 5 % 3 == 2;
      DrawLine(batches.On(inBox ? box : fast.Canvas()), x0, y0, x0 + shape.dx, y0 + shape.dy,
               shape.width, colour);
      ReferenceLine(reference, inBox ? boxClip : whole, inBox ? -5 : 0, inBox ? 4 : 0, x0, y0,
                    x0 + shape.dx, y0 + shape.dy, shape.width, colour);
      ASSERT_EQ(FirstDifference(fast, reference), "")
          << "shape " << shape.dx << "," << shape.dy << " width " << shape.width << " from " << x0
          << "," << y0 << (inBox ? " in the box" : "");
    }
}

TEST(LineTest, FarCoordinatesStayExact) {
  std::mt19937 random(99);
  std::uniform_int_distribution<int> far(-1000000, 1000000), widths(1, 31);
  TBitmap fast, reference;
  Resize(fast, 400, 256);
  Resize(reference, 400, 256);
  TBatchRun batches;
  for (int i = 0; i < 40; ++i) {
    // One end far away, the other near the picture, so the line crosses it: in one batch, so the
    // lines in wider integers meet the memo too.
    const int x0 = far(random), y0 = far(random), x1 = far(random) % 500, y1 = far(random) % 300;
    const int width = widths(random);
    DrawLine(batches.On(fast.Canvas()), x0, y0, x1, y1, width);
    ReferenceLine(reference, TRect{0, 0, 400, 256}, 0, 0, x0, y0, x1, y1, width, clBlack);
    ASSERT_EQ(FirstDifference(fast, reference), "")
        << x0 << "," << y0 << "->" << x1 << "," << y1 << " width " << width;
  }

  // The extremes of the coordinate type: the same picture as a short line on the same track.
  for (std::int32_t width : {1, 2, 7, 100000}) {
    TBitmap extreme, near;
    Resize(extreme, 64, 48);
    Resize(near, 64, 48);
    DrawLine(extreme.Canvas(), INT_MIN, INT_MIN, INT_MAX, INT_MAX, width);
    DrawLine(near.Canvas(), -1000, -1000, 1000, 1000, width);
    EXPECT_EQ(FirstDifference(extreme, near), "") << "width " << width;
    Fill(extreme, clWhite);
    DrawLine(extreme.Canvas(), INT_MAX, 20, INT_MIN, 20, width);
    EXPECT_EQ(InkedInColumn(extreme, 63), std::min(width, 48)) << "width " << width;
  }
}

// A polyline is MoveTo and a LineTo per point, whatever it leaves out of its joints. Random walks
// with repeated points, steps leaving the picture, long jumps past the shape cache, far points,
// every pen width from 1 to 31 and a few wider, on a picture that keeps its ink from earlier
// drawing and meets now and then a fill, a blit, a resize or a pen of another colour; some through
// a clipped region canvas. The polylines are drawn in pen batches, kept open from call to call
// until a fill, blit or resize or a change of canvas ends them, so the memo carries across calls;
// the lines one by one without a batch, exactly. Both pictures must agree after every call, pen
// position included.
TEST(PolylineTest, DrawsWhatItsLinesDrawOneByOne) {
  std::mt19937 random(20261213);
  std::uniform_int_distribution<int> percent(0, 99), step(-12, 12), jump(-150, 150), widths(1, 31),
      wider(32, 70), start(-40, 440), points(1, 40), far(-1000000, 1000000);
  const TColor colours[] = {RGBColor(255, 0, 0), clWhite, RGBColor(60, 60, 60)};
  TBitmap joined, separate;
  Resize(joined, 400, 256);
  Resize(separate, 400, 256);
  const TRect boxClip{30, 20, 380, 240};
  TCanvas joinedBox(joined, 7, -3, boxClip);
  TCanvas separateBox(separate, 7, -3, boxClip);
  // Both pictures take the same fills, blits and new storage; only their lines count apart.
  std::uint64_t joinedLineRevisions = 0, separateLineRevisions = 0;
  TBitmap patch;
  Resize(patch, 13, 9);
  Fill(patch, RGBColor(1, 2, 3));
  std::vector<TPoint> walk;
  TBatchRun batches;
  for (int call = 0; call < 1500; ++call) {
    const int event = percent(random);
    if (event < 3)
      batches.End();
    if (event == 0) {
      Fill(joined, clWhite);
      Fill(separate, clWhite);
    } else if (event == 1) {
      const int x = start(random), y = start(random) / 2;
      BitBlt(joined.Canvas(), x, y, 13, 9, patch.Canvas(), 0, 0, SRCCOPY);
      BitBlt(separate.Canvas(), x, y, 13, 9, patch.Canvas(), 0, 0, SRCCOPY);
    } else if (event == 2) {
      for (TBitmap* picture : {&joined, &separate}) {
        picture->SetHeight(200);
        picture->SetHeight(256);
      }
    }
    // Mostly the scene's black pen over its own ink, as its tendrils draw.
    const TColor colour = event >= 3 && event < 8 ? colours[event % 3] : clBlack;
    const std::int32_t width = event >= 8 && event < 12 ? wider(random) : widths(random);
    const bool inBox = event >= 12 && event < 24;
    walk.assign(1, TPoint{start(random), start(random) / 2});
    const int count = points(random);
    for (int i = 1; i < count; ++i) {
      const int kind = percent(random);
      TPoint next = walk.back();
      if (kind < 15) {
        // the same point again
      } else if (kind < 25) {
        next.X += jump(random);
        next.Y += jump(random);
      } else if (kind < 27) {
        // Far away, where the lines are worked out in wider integers; near the coordinate
        // type's ends, with room for the steps that may follow.
        next = kind == 25 ? TPoint{far(random), far(random)}
                          : TPoint{INT_MIN + 100000, INT_MAX - 100000};
      } else if (kind < 35) {
        next.X += step(random) / 6; // a step of at most a pixel, where the end discs dominate
        next.Y += step(random) / 6;
      } else {
        next.X += step(random);
        next.Y += step(random);
      }
      walk.push_back(next);
    }
    TPenBatch& batch = batches.On(inBox ? joinedBox : joined.Canvas());
    TCanvas& polyline = batch.Canvas();
    TCanvas& lines = inBox ? separateBox : separate.Canvas();
    polyline.Pen.Width = lines.Pen.Width = width;
    polyline.Pen.Color = lines.Pen.Color = colour;
    const std::uint64_t joinedBefore = joined.Revision(), separateBefore = separate.Revision();
    batch.Polyline(walk);
    lines.MoveTo(walk[0].X, walk[0].Y);
    for (std::size_t i = 1; i < walk.size(); ++i)
      lines.LineTo(walk[i].X, walk[i].Y);
    joinedLineRevisions += joined.Revision() - joinedBefore;
    separateLineRevisions += separate.Revision() - separateBefore;
    ASSERT_EQ(FirstDifference(joined, separate), "")
        << "call " << call << ": " << walk.size() << " points from " << walk[0].X << ","
        << walk[0].Y << ", width " << width << (inBox ? " in the box" : "");
    ASSERT_LE(joined.Revision() - joinedBefore, 1u) << "one call, one revision";
  }
  EXPECT_GT(joinedLineRevisions, 0u);
  EXPECT_GT(separateLineRevisions, joinedLineRevisions) << "the lines one by one: one each";
}
