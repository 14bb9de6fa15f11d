// Working out a new shape's runs, once per width and shape.
#include "ShapeCache.h"

#include <algorithm>

using namespace pen_spans;

// The box of the rows taken so far.
class TShapeCache::TBoxBuilder {
public:
  // Rows arrive in increasing order. An empty run is skipped, and the first non-empty run sets the
  // origin. Rows counts from the first non-empty row to the latest one, including any empty rows
  // between them.
  void Take(std::int64_t row, std::int64_t left, std::int64_t right) {
    if (left > right)
      return;
    if (rows_ == 0) {
      first_ = row;
      left_ = left;
      right_ = right;
    }
    left_ = std::min(left_, left);
    right_ = std::max(right_, right);
    rows_ = row - first_ + 1;
  }
  TBox Box() const {
    // Rows stays 0 when no row was taken, which marks an empty box.
    return TBox{static_cast<std::int16_t>(first_), static_cast<std::int16_t>(rows_),
                static_cast<std::int16_t>(left_), static_cast<std::int16_t>(right_)};
  }

private:
  std::int64_t first_ = 0, rows_ = 0, left_ = 0, right_ = 0;
};

TShapeCache::TShape TShapeCache::Work(std::int64_t width, std::int64_t dx, std::int64_t dy) {
  const auto start = static_cast<std::uint32_t>(runs_.size());
  // Every row from the pen's top to its bottom, so replaying needs no row lookup.
  const std::int64_t o = CentreOffset(width);
  // The bounds are worked in doubled coordinates so the half width and centre offset stay whole;
  // top and bottom span both ends plus the pen.
  const std::int64_t top = CeilDiv<std::int64_t>(std::min<std::int64_t>(0, 2 * dy) - width - o, 2);
  const std::int64_t bottom =
      FloorDiv<std::int64_t>(std::max<std::int64_t>(0, 2 * dy) + width - o, 2);
  // Every new row starts as the empty run 1..0, so rows that CapsuleSpans never reports stay
  // empty.
  runs_.resize(runs_.size() + static_cast<std::size_t>(bottom - top + 1), TRun{1, 0, 1, 0});
  TRun* runs = runs_.data() + start;
  std::int64_t lefts[kMaxRows], rights[kMaxRows];
  // 1 and 0 mark an empty row, the same as in TRun; the static_assert bounds the rows to kMaxRows.
  std::fill(lefts, lefts + kMaxRows, 1);
  std::fill(rights, rights + kMaxRows, 0);
  // The horizontal clip reaches past the longest dx plus the pen's width, so no run is cut.
  const std::int64_t reach = kMaxDelta + kTabledWidths;
  CapsuleSpans<std::int64_t>(0, 0, dx, dy, width, -reach, reach, top, bottom,
                             [&](std::int64_t row, std::int64_t left, std::int64_t right) {
                               lefts[row - top] = left;
                               rights[row - top] = right;
                             });
  TBoxBuilder whole, joined;
  for (std::int64_t row = top; row <= bottom; ++row) {
    TRun& run = runs[row - top];
    std::int64_t left = lefts[row - top], right = rights[row - top];
    run.Left = static_cast<std::int8_t>(left);
    run.Right = static_cast<std::int8_t>(right);
    whole.Take(row, left, right);
    // The start disc's chord, as the line itself has it, and the run without it.
    std::int64_t discLeft = 0, discRight = -1;
    if (DiscChord<std::int64_t>(width, o, 0, 0, 2 * row + o, discLeft, discRight)) {
      // A chord covering the whole run empties it. One covering the left end moves the left edge
      // past the chord, and one covering the right end moves the right edge before it. A run of
      // -3..5 with chord -3..1 becomes 2..5. A chord strictly inside the run leaves it whole.
      if (discLeft <= left && discRight >= right)
        right = left - 1;
      else if (discLeft <= left && discRight >= left)
        left = discRight + 1;
      else if (discRight >= right && discLeft <= right)
        right = discLeft - 1;
    }
    // An emptied run is stored as 1..0.
    run.JoinedLeft = static_cast<std::int8_t>(left <= right ? left : 1);
    run.JoinedRight = static_cast<std::int8_t>(left <= right ? right : 0);
    joined.Take(row, left, right);
  }
  return TShape{start, whole.Box(), joined.Box()};
}
