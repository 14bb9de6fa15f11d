/*
 * Draws pen lines from shapes worked out once for each pen width and end offset (dx, dy), then
 * kept for reuse. Work lays down, for each row relative to the line's start, one run of columns, a
 * second run with the start disc cut out, and a box around each variant's inked rows. Find hands
 * out a shape and builds it on first request. Fill replays it at (x0, y0) inside the target's
 * clip: every row is filled, or, with a memo, only rows the memo does not already know as ink. The
 * runs of all shapes share the one runs_ vector, and each shape finds its own through Start.
 */
#include "ShapeCache.h"

#include <algorithm>
#include <bit>

#include "InkMemo.h"
#include "LineRaster.h"

using namespace pen_spans;

// The box of the rows taken so far.
class TShapeCache::TBoxBuilder {
public:
  // Rows must come in increasing order. An empty run (left > right) is ignored, so the box starts
  // at the first inked row, and rows_ reaches the latest one, counting any empty rows in between.
  // For example, [0, 3] at row -1 and then [-1, 2] at row 0 give first -1, 2 rows, and columns -1
  // to 3.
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
  // When no run has been taken the box is all zero, and Fill then draws no row.
  TBox Box() const {
    return TBox{static_cast<std::int16_t>(first_), static_cast<std::int16_t>(rows_),
                static_cast<std::int16_t>(left_), static_cast<std::int16_t>(right_)};
  }

private:
  std::int64_t first_ = 0, rows_ = 0, left_ = 0, right_ = 0;
};

const TShapeCache::TShape* TShapeCache::Find(std::int64_t width, std::int64_t dx, std::int64_t dy) {
  // Each width gets a table of kSide * kSide slots on first use. A slot holds the shape's index
  // plus one, so 0 means the shape is not built yet. dx and dy must lie within plus or minus
  // kMaxDelta to index the table.
  std::vector<std::uint32_t>& index = byWidth_[width];
  if (index.empty())
    index.assign(static_cast<std::size_t>(kSide * kSide), 0);
  std::uint32_t& slot =
      index[static_cast<std::size_t>((dy + kMaxDelta) * kSide + (dx + kMaxDelta))];
  if (slot == 0) {
    // width + kSide + 1 runs are set aside as room for the new shape's rows. When that would pass
    // kMaxRuns nothing is built and null is returned.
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

bool TShapeCache::Fill(const TRasterTarget& target, TInkMemo* memo, std::int64_t x0,
                       std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t width,
                       const TPaint& paint, bool joined, bool& wrote) {
  // Returns false only when the cache is full and has no shape to give. Otherwise it returns true
  // and sets wrote when some row was inked or known.
  const TShape* shape = Find(width, x1 - x0, y1 - y0);
  if (shape == nullptr)
    return false;
  const TBox& box = joined ? shape->Joined : shape->Whole;
  const TRect& clip = target.Clip;
  const std::int64_t firstRow = std::max<std::int64_t>(y0 + box.FirstRow, clip.Top);
  const std::int64_t endRow = std::min<std::int64_t>(y0 + box.FirstRow + box.Rows, clip.Bottom);
  if (firstRow >= endRow)
    return true;
  // Runs are stored from Whole.FirstRow even when the joined box is used, so the offset comes from
  // the whole box, and runs[y - firstRow] is row y's run.
  const TRun* const runs = runs_.data() + shape->Start + (firstRow - y0 - shape->Whole.FirstRow);
  const auto runLeft = [&](std::int64_t y) {
    const TRun& run = runs[y - firstRow];
    return std::max<std::int64_t>(x0 + (joined ? run.JoinedLeft : run.Left), clip.Left);
  };
  const auto runRight = [&](std::int64_t y) {
    const TRun& run = runs[y - firstRow];
    // Clip.Right is exclusive while runs are inclusive, hence the minus one.
    return std::min<std::int64_t>(x0 + (joined ? run.JoinedRight : run.Right), clip.Right - 1);
  };
  if (memo == nullptr) {
    for (std::int64_t y = firstRow; y < endRow; ++y) {
      const std::int64_t left = runLeft(y), right = runRight(y);
      if (left > right)
        continue;
      FillSpan(target.Pixels + y * target.BytesPerLine, left, right, paint);
      wrote = true;
    }
    return true;
  }
  // First the rows whose run reaches past the row's longest known run, every row tested so the
  // loop has no branch to mispredict; once a picture is mostly ink that is few of them or none.
  const std::int32_t* knownLefts = memo->Lefts();
  const std::int32_t* knownRights = memo->Rights();
  // There is one bit per row counted from firstRow, so a shape may span at most kMaxRows rows.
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
        WriteUnknownRun(target.Pixels + y * target.BytesPerLine, y, left, right, paint, *memo);
    }
  return true;
}

TShapeCache::TShape TShapeCache::Work(std::int64_t width, std::int64_t dx, std::int64_t dy) {
  const auto start = static_cast<std::uint32_t>(runs_.size());
  // Every row from the pen's top to its bottom, so replaying needs no row lookup.
  const std::int64_t o = CentreOffset(width);
  // Rows are found in doubled coordinates with the centre offset o. They run from the higher end
  // less half the width to the lower end plus half, rounded inward. For example, were o 0, width 4
  // and dy -3 give top ceil(-10 / 2) = -5 and bottom floor(4 / 2) = 2.
  const std::int64_t top = CeilDiv<std::int64_t>(std::min<std::int64_t>(0, 2 * dy) - width - o, 2);
  const std::int64_t bottom =
      FloorDiv<std::int64_t>(std::max<std::int64_t>(0, 2 * dy) + width - o, 2);
  runs_.resize(runs_.size() + static_cast<std::size_t>(bottom - top + 1), TRun{1, 0, 1, 0});
  TRun* runs = runs_.data() + start;
  std::int64_t lefts[kMaxRows], rights[kMaxRows];
  // Any row CapsuleSpans does not report keeps left 1 and right 0, which is an empty run.
  std::fill(lefts, lefts + kMaxRows, 1);
  std::fill(rights, rights + kMaxRows, 0);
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
    // The chord uses the line's own doubled row and offset, so it matches the line's pixels of
    // that disc. It is cut away only when it covers the whole run or one of its ends; a chord
    // lying strictly inside the run leaves the run whole.
    if (DiscChord<std::int64_t>(width, o, 0, 0, 2 * row + o, discLeft, discRight)) {
      if (discLeft <= left && discRight >= right)
        right = left - 1;
      else if (discLeft <= left && discRight >= left)
        left = discRight + 1;
      else if (discRight >= right && discLeft <= right)
        right = discLeft - 1;
    }
    run.JoinedLeft = static_cast<std::int8_t>(left <= right ? left : 1);
    run.JoinedRight = static_cast<std::int8_t>(left <= right ? right : 0);
    joined.Take(row, left, right);
  }
  return TShape{start, whole.Box(), joined.Box()};
}
