// Runs of the wide pen's short lines, worked out once per width and shape and replayed: the line
// rasteriser's cache, kept apart from it so each stays readable. Replaying is written in this
// header so that the rasteriser's line loop has it inline, as when both lived in one file (out of
// line, a frame's tendrils cost more instructions); working a new shape out is in ShapeCache.cpp.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "InkMemo.h"
#include "PenSpans.h"
#include "RasterTarget.h"

// The pen's pixel set only depends on where the ends are relative to each other: moving both ends
// by whole pixels moves the set with them. So the runs of every short segment are worked out once,
// relative to its first end, and later lines of the same width and shape just replay them.
// Tendrils draw thousands of lines a frame from a few thousand shapes.
//
// Each shape also keeps its runs without the disc around its first end, for a line that follows
// on from one of the same pen: that disc is the end disc of the line before, already inked. A
// row's run loses the disc's chord only where the chord reaches one of its ends (a row must stay
// one run); elsewhere the whole run is kept. Either way the row writes no pixel outside the line,
// and leaves out only pixels of the disc, so the lines together ink the same pixels.
class TShapeCache {
public:
  static constexpr std::int64_t kMaxDelta = 63;
  static constexpr std::int64_t kSide = 2 * kMaxDelta + 1;

  // Whether lines of this width and shape are kept here.
  static bool Covers(std::int64_t width, std::int64_t dx, std::int64_t dy) {
    return width >= 2 && width < pen_spans::kTabledWidths && dx >= -kMaxDelta && dx <= kMaxDelta &&
           dy >= -kMaxDelta && dy <= kMaxDelta;
  }

  // Fills the pen's pixels for a covered line, without its start disc when `joined`, skipping
  // what `memo` (when there is one) knows to be ink; false when the cache is full and the caller
  // must work the runs out itself. `wrote` becomes true when the line met the clip.
  bool Fill(const TRasterTarget& target, TInkMemo* memo, std::int64_t x0, std::int64_t y0,
            std::int64_t x1, std::int64_t y1, std::int64_t width, const pen_spans::TPaint& paint,
            bool joined, bool& wrote);

private:
  // Rows and columns holding runs, relative to the line's start; Rows = 0: none.
  struct TBox {
    std::int16_t FirstRow, Rows, Left, Right;
  };
  struct TShape {
    std::uint32_t Start; // run of the whole pen's first row in runs_
    TBox Whole, Joined;
  };
  // One row of a shape, relative to the line's start; left > right: none. A byte each keeps the
  // thousands of shapes a frame meets small enough to stay in the caches.
  struct TRun {
    std::int8_t Left, Right, JoinedLeft, JoinedRight;
  };
  class TBoxBuilder;
  // Rows of the tallest shape, a whole number of 64-row words.
  static constexpr std::size_t kMaxRows = 128;
  static_assert(2 * kMaxDelta + 2 <= kMaxRows && pen_spans::kTabledWidths <= kMaxDelta + 1,
                "a shape's rows (at most dy + width + 1) fit the row mask");
  // Enough for every shape the scene draws at several levels; past it lines are worked out anew.
  static constexpr std::size_t kMaxRuns = std::size_t{1} << 21;

  // The shape's runs, worked out at its first use; null when the cache is full.
  const TShape* Find(std::int64_t width, std::int64_t dx, std::int64_t dy);
  // Works out the runs of a new shape and appends them to runs_.
  TShape Work(std::int64_t width, std::int64_t dx, std::int64_t dy);

  std::vector<std::uint32_t> byWidth_[pen_spans::kTabledWidths];
  std::vector<TShape> shapes_;
  static_assert(kMaxDelta + pen_spans::kTabledWidths / 2 + 1 <= 127, "runs fit in a signed byte");
  std::vector<TRun> runs_;
};

// ---- Replaying, once per line ----

inline const TShapeCache::TShape* TShapeCache::Find(std::int64_t width, std::int64_t dx,
                                                    std::int64_t dy) {
  std::vector<std::uint32_t>& index = byWidth_[width];
  if (index.empty())
    index.assign(static_cast<std::size_t>(kSide * kSide), 0);
  std::uint32_t& slot =
      index[static_cast<std::size_t>((dy + kMaxDelta) * kSide + (dx + kMaxDelta))];
  if (slot == 0) {
    if (runs_.size() + static_cast<std::size_t>(width + kSide + 1) > kMaxRuns)
      return nullptr;
    // Room for all at once, so the runs never move and no capacity is left idle.
    if (runs_.capacity() < kMaxRuns)
      runs_.reserve(kMaxRuns);
    slot = static_cast<std::uint32_t>(shapes_.size() + 1);
    shapes_.push_back(Work(width, dx, dy));
  }
  return &shapes_[slot - 1];
}

inline bool TShapeCache::Fill(const TRasterTarget& target, TInkMemo* memo, std::int64_t x0,
                              std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t width,
                              const pen_spans::TPaint& paint, bool joined, bool& wrote) {
  const TShape* shape = Find(width, x1 - x0, y1 - y0);
  if (shape == nullptr)
    return false;
  const TBox& box = joined ? shape->Joined : shape->Whole;
  const TRect& clip = target.Clip;
  const std::int64_t firstRow = std::max<std::int64_t>(y0 + box.FirstRow, clip.Top);
  const std::int64_t endRow = std::min<std::int64_t>(y0 + box.FirstRow + box.Rows, clip.Bottom);
  if (firstRow >= endRow)
    return true;
  const TRun* const runs = runs_.data() + shape->Start + (firstRow - y0 - shape->Whole.FirstRow);
  const auto runLeft = [&](std::int64_t y) {
    const TRun& run = runs[y - firstRow];
    return std::max<std::int64_t>(x0 + (joined ? run.JoinedLeft : run.Left), clip.Left);
  };
  const auto runRight = [&](std::int64_t y) {
    const TRun& run = runs[y - firstRow];
    return std::min<std::int64_t>(x0 + (joined ? run.JoinedRight : run.Right), clip.Right - 1);
  };
  if (memo == nullptr) {
    for (std::int64_t y = firstRow; y < endRow; ++y) {
      const std::int64_t left = runLeft(y), right = runRight(y);
      if (left > right)
        continue;
      pen_spans::FillSpan(target.Pixels + y * target.BytesPerLine, left, right, paint);
      wrote = true;
    }
    return true;
  }
  // First the rows whose run reaches past the row's longest known run, every row tested so the
  // loop has no branch to mispredict; once a picture is mostly ink that is few of them or none.
  const std::int32_t* knownLefts = memo->Lefts();
  const std::int32_t* knownRights = memo->Rights();
  std::uint64_t pending[kMaxRows / 64] = {};
  int inside = 0;
  for (std::int64_t y = firstRow; y < endRow; ++y) {
    const std::int64_t left = runLeft(y), right = runRight(y);
    inside |= static_cast<int>(left <= right);
    const auto open = static_cast<std::uint64_t>(
        static_cast<int>(left <= right) &
        (static_cast<int>(left < knownLefts[y]) | static_cast<int>(right > knownRights[y])));
    const auto at = static_cast<std::size_t>(y - firstRow);
    pending[at >> 6] |= open << (at & 63);
  }
  if (inside != 0)
    wrote = true; // or skipped pixels the memo knew
  for (std::size_t word = 0; word < kMaxRows / 64; ++word)
    for (std::uint64_t open = pending[word]; open != 0; open &= open - 1) {
      const std::int64_t y =
          firstRow + static_cast<std::int64_t>(word * 64) + std::countr_zero(open);
      const std::int64_t left = runLeft(y), right = runRight(y);
      if (!memo->KnownShort(static_cast<std::int32_t>(y), static_cast<std::int32_t>(left),
                            static_cast<std::int32_t>(right)))
        pen_spans::WriteUnknownRun(target.Pixels + y * target.BytesPerLine, y, left, right, paint,
                                   *memo);
    }
  return true;
}
