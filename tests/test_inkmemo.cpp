// What the pen knows it has inked: the memo itself against a plain model, and pen batches drawing
// whole frames by the per-pixel rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "Graphics.h"
#include "InkMemo.h"
#include "Pictures.h"

// Frames of tendril-like random walks, as the scene draws them (thick black pens, mostly over
// ink already there), in pen batches, with now and then a pen of another colour, a line through a
// clipped region canvas, a pixel written directly or a blit, each of the last three between
// batches. The picture is compared with the per-pixel rule only at the end of each frame, so the
// memo of inked pixels carries across all the lines of a batch, and one memory across batches.
TEST(InkMemoTest, RandomFramesInBatchesMatchThePerPixelRule) {
  std::mt19937 random(20261212);
  std::uniform_int_distribution<int> percent(0, 99), turn(-40, 40), coordinate(0, 399);
  const std::int32_t widths[] = {2, 6, 8, 11, 20, 31, 40, 70};
  TBitmap fast, reference;
  Resize(fast, 400, 256);
  Resize(reference, 400, 256);
  const TRect whole{0, 0, 400, 256};
  const TRect boxClip{30, 20, 380, 240};
  TCanvas box(fast, 7, -3, boxClip);
  TBitmap patch;
  Resize(patch, 9, 7);
  Fill(patch, RGBColor(1, 2, 3));
  TBatchRun batches;
  for (int frame = 0; frame < 24; ++frame) {
    batches.End();
    Fill(fast, clWhite);
    Fill(reference, clWhite);
    const std::int32_t width = widths[frame % 8];
    for (int tendril = 0; tendril < 60; ++tendril) {
      int x = 250 + coordinate(random) / 3, y = 100 + coordinate(random) / 3;
      double heading = 3.8 + turn(random) / 40.0;
      for (int i = 0; i < 40 && x >= 0 && y >= 0 && x < 400 && y < 256; ++i) {
        heading += turn(random) / 100.0;
        const int nx = x + static_cast<int>(std::cos(heading) * (i + 3));
        const int ny = y + static_cast<int>(std::sin(heading) * (i + 3));
        const int event = percent(random);
        TColor colour = clBlack;
        if (event < 2)
          colour = clWhite;
        else if (event < 3)
          colour = RGBColor(200, 0, 0);
        const bool inBox = event >= 3 && event < 6;
        if (event == 6) {
          batches.End();
          SetColor(fast, x, y, RGBColor(9, 9, 9));
          SetColor(reference, x, y, RGBColor(9, 9, 9));
        } else if (event == 7) {
          batches.End();
          BitBlt(fast.Canvas(), x, y, 9, 7, patch.Canvas(), 0, 0, SRCCOPY);
          BitBlt(reference.Canvas(), x, y, 9, 7, patch.Canvas(), 0, 0, SRCCOPY);
        }
        DrawLine(batches.On(inBox ? box : fast.Canvas()), x, y, nx, ny, width, colour);
        ReferenceLine(reference, inBox ? boxClip : whole, inBox ? 7 : 0, inBox ? -3 : 0, x, y, nx,
                      ny, width, colour);
        x = nx;
        y = ny;
      }
    }
    batches.End();
    ASSERT_EQ(FirstDifference(fast, reference), "") << "frame " << frame << ", width " << width;
  }
}

namespace {

// What the memo may know, the plain way: a flag per pixel.
class TKnownPixels {
public:
  TKnownPixels(std::int32_t width, std::int32_t height)
      : width_(width), known_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}
  void Learn(std::int32_t row, std::int32_t left, std::int32_t right) {
    for (std::int32_t x = left; x <= right; ++x)
      known_[Index(row, x)] = true;
  }
  bool Known(std::int32_t row, std::int32_t x) const { return known_[Index(row, x)]; }
  bool AllKnown(std::int32_t row, std::int32_t left, std::int32_t right) const {
    for (std::int32_t x = left; x <= right; ++x)
      if (!Known(row, x))
        return false;
    return true;
  }
  // The length of the row's longest run of known pixels.
  std::int32_t LongestRun(std::int32_t row) const {
    std::int32_t longest = 0, run = 0;
    for (std::int32_t x = 0; x < width_; ++x) {
      run = Known(row, x) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    return longest;
  }

private:
  std::size_t Index(std::int32_t row, std::int32_t x) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }
  std::int32_t width_;
  std::vector<bool> known_;
};

} // namespace

// The memo against the plain model, run by run as the pen teaches it: it finds exactly the
// pixels it does not know, keeps a longest known run for every row, and knows which rows are
// full; what it says it covers is known ink. Widths that fill their last 64-pixel word and widths
// that do not, runs within a word, across two and across many, and heights past a 64-row word.
TEST(InkMemoTest, KnowsExactlyWhatItLearntAndALongestRunPerRow) {
  const struct { std::int32_t width, height; } sizes[] = {{130, 150}, {64, 64}, {1, 3}};
  std::mt19937 random(20260501);
  for (const auto& size : sizes) {
    TInkMemo memo;
    memo.Reset(size.width, size.height, clBlack);
    TKnownPixels model(size.width, size.height);
    std::uniform_int_distribution<std::int32_t> rows(0, size.height - 1),
        columns(0, size.width - 1), percent(0, 99), shortRun(1, 20), longRun(1, 140);
    for (int step = 0; step < 3000; ++step) {
      const std::int32_t row = rows(random), kind = percent(random);
      std::int32_t left = columns(random);
      std::int32_t right =
          std::min(size.width - 1, left + (kind < 70 ? shortRun(random) : longRun(random)) - 1);
      if (kind >= 90) {
        // Runs from an end of the row, all of the row but one end pixel, or the whole row.
        const std::int32_t length = std::min(size.width, kind < 96 ? shortRun(random) : size.width);
        const std::int32_t cut = kind == 96 || kind == 97 ? std::min(1, size.width - 1) : 0;
        const bool fromLeft = kind % 2 == 0;
        left = fromLeft ? 0 : size.width - length + cut;
        right = fromLeft ? length - 1 - cut : size.width - 1;
      }
      std::int32_t first = 0, last = 0;
      memo.Unknown(row, left, right, first, last);
      if (model.AllKnown(row, left, right)) {
        EXPECT_GT(first, last) << row << ": " << left << ".." << right;
      } else {
        std::int32_t expectedFirst = left, expectedLast = right;
        while (model.Known(row, expectedFirst))
          ++expectedFirst;
        while (model.Known(row, expectedLast))
          --expectedLast;
        EXPECT_EQ(first, expectedFirst) << row << ": " << left << ".." << right;
        EXPECT_EQ(last, expectedLast) << row << ": " << left << ".." << right;
      }
      if ((right >> 6) - (left >> 6) <= 1) {
        EXPECT_EQ(memo.KnownShort(row, left, right), model.AllKnown(row, left, right))
            << row << ": " << left << ".." << right;
      }
      if (step % 2 == 0) {
        std::int32_t learntFirst = 0, learntLast = 0;
        memo.LearnUnknown(row, left, right, learntFirst, learntLast);
        EXPECT_EQ(learntFirst <= learntLast, first <= last);
        if (first <= last) {
          EXPECT_EQ(learntFirst, first);
          EXPECT_EQ(learntLast, last);
        }
      } else {
        memo.Learn(row, left, right);
      }
      model.Learn(row, left, right);

      const std::int32_t knownLeft = memo.Lefts()[row], knownRight = memo.Rights()[row];
      ASSERT_EQ(knownRight - knownLeft + 1, model.LongestRun(row)) << "row " << row;
      ASSERT_TRUE(model.AllKnown(row, knownLeft, knownRight)) << "row " << row;
      ASSERT_EQ(memo.RowsFull(row, row), model.AllKnown(row, 0, size.width - 1)) << "row " << row;

      std::int32_t top = rows(random), bottom = rows(random);
      if (top > bottom)
        std::swap(top, bottom);
      bool full = true;
      for (std::int32_t y = top; y <= bottom; ++y)
        full = full && model.AllKnown(y, 0, size.width - 1);
      ASSERT_EQ(memo.RowsFull(top, bottom), full) << top << ".." << bottom;
      if (full) {
        EXPECT_TRUE(memo.Covers(top, bottom, 0, size.width - 1)) << top << ".." << bottom;
      }
      std::int32_t boxLeft = columns(random), boxRight = columns(random);
      if (boxLeft > boxRight)
        std::swap(boxLeft, boxRight);
      if (memo.Covers(top, bottom, boxLeft, boxRight)) {
        for (std::int32_t y = top; y <= bottom; ++y)
          ASSERT_TRUE(model.AllKnown(y, boxLeft, boxRight)) << "covered row " << y;
      }
    }
  }
}

// What the memo knows holds for one ink and one picture size; anything else starts afresh.
TEST(InkMemoTest, KeepsItsKnowledgeOnlyForTheSameInkAndSize) {
  const struct {
    const char* name;
    void (*change)(TInkMemo& memo);
    bool kept;
  } cases[] = {
      {"the same ink and size", [](TInkMemo& m) { m.Prepare(100, 40, clBlack); }, true},
      {"another ink", [](TInkMemo& m) { m.Prepare(100, 40, clWhite); }, false},
      {"another width", [](TInkMemo& m) { m.Prepare(101, 40, clBlack); }, false},
      {"another height", [](TInkMemo& m) { m.Prepare(100, 41, clBlack); }, false},
      {"forgotten",
       [](TInkMemo& m) {
         m.Forget();
         m.Prepare(100, 40, clBlack);
       },
       false},
  };
  for (const auto& c : cases) {
    TInkMemo memo;
    memo.Prepare(100, 40, clBlack);
    memo.Learn(20, 0, 99);
    c.change(memo);
    EXPECT_EQ(memo.KnownShort(20, 10, 12), c.kept) << c.name;
    EXPECT_EQ(memo.RowsFull(20, 20), c.kept) << c.name;
  }
}
