// What the wide pen knows it has already inked in a picture during one pen batch: the line
// rasteriser asks it and teaches it; the batch empties it when it starts and keeps every other
// write off the picture while it lives (PenBatch.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "PixelTypes.h"

// What the wide pen has already inked in one picture, so that later lines skip it: per row a bit
// for every pixel known to hold the ink colour, the longest run of such pixels found so far (one
// comparison settles most pen runs), and which rows are ink from end to end. It only ever knows
// less than the truth: a line in the ink colour adds to it, a line in another colour starts it
// afresh, and nothing else may write the picture while it is used (a pen batch, which starts it
// forgotten, sees to both).
class TInkMemo {
public:
  // Sizes the memo for a width x height picture and forgets everything.
  void Reset(std::int32_t width, std::int32_t height, TColor ink);
  // Nothing is known any more (a new batch starts).
  void Forget() { known_ = false; }
  // Makes the memo about `ink` in a width x height picture, keeping what it knows if that is
  // what it was already about.
  void Prepare(std::int32_t width, std::int32_t height, TColor ink) {
    if (!known_ || ink != ink_ || width != width_ || height != height_)
      Reset(width, height, ink);
  }
  // Whether every row first .. last (inclusive, within the picture) is known to be ink in
  // columns left .. right.
  bool Covers(std::int32_t first, std::int32_t last, std::int32_t left, std::int32_t right) const;
  // Whether every row first .. last (inclusive, within the picture) is ink from end to end.
  bool RowsFull(std::int32_t first, std::int32_t last) const;

  // Row y's known run is Lefts()[y] .. Rights()[y]; left > right when nothing is known there.
  // Kept in two arrays so that a line's rows can be checked several at a time.
  const std::int32_t* Lefts() const { return lefts_.data(); }
  const std::int32_t* Rights() const { return rights_.data(); }
  // Whether pixels left .. right of row `row` (within the picture) are all known to be ink, for a
  // run that lies within two neighbouring 64-pixel words; false for a longer one, which the
  // caller then works through bit by bit.
  bool KnownShort(std::int32_t row, std::int32_t left, std::int32_t right) const {
    const std::uint64_t* bits = RowBits(row);
    const auto firstWord = static_cast<std::size_t>(left) >> 6;
    const auto lastWord = static_cast<std::size_t>(right) >> 6;
    const std::uint64_t head = ~std::uint64_t{0} << (left & 63);
    const std::uint64_t tail = ~std::uint64_t{0} >> (63 - (right & 63));
    if (firstWord == lastWord)
      return (bits[firstWord] & head & tail) == (head & tail);
    return lastWord == firstWord + 1 && (bits[firstWord] & head) == head &&
           (bits[lastWord] & tail) == tail;
  }
  // Of pixels left .. right of row `row` (within the picture), the first and the last not known
  // to be ink; first > last when all of them are known.
  void Unknown(std::int32_t row, std::int32_t left, std::int32_t right, std::int32_t& first,
               std::int32_t& last) const;
  // Notes that pixels left .. right of row `row` (within the picture) are ink now.
  void Learn(std::int32_t row, std::int32_t left, std::int32_t right);
  // Unknown, then Learn when anything was unknown: for the pen's runs, which seldom span more
  // than two words.
  void LearnUnknown(std::int32_t row, std::int32_t left, std::int32_t right, std::int32_t& first,
                    std::int32_t& last);

private:
  static std::uint64_t Bit(std::int32_t row) { return std::uint64_t{1} << (row & 63); }

  bool known_ = false;
  TColor ink_ = clBlack;
  std::int32_t width_ = 0, height_ = 0;
  const std::uint64_t* RowBits(std::int32_t row) const {
    return bits_.data() + static_cast<std::size_t>(row) * wordsPerRow_;
  }
  // Brings the row's longest known run and its full-row bit up to date after pixels
  // left .. right became known (their bits already set in `bits`, the row's words).
  void KnowRunAround(std::int32_t row, const std::uint64_t* bits, std::int32_t left,
                     std::int32_t right);
  // The first pixel in from .. to not known to be ink, or to + 1.
  std::int32_t FirstUnknown(const std::uint64_t* bits, std::int32_t from, std::int32_t to) const;
  // The last pixel in from .. to not known to be ink, or from - 1.
  std::int32_t LastUnknown(const std::uint64_t* bits, std::int32_t from, std::int32_t to) const;

  std::vector<std::int32_t> lefts_, rights_;
  std::size_t wordsPerRow_ = 0;
  std::vector<std::uint64_t> bits_; // wordsPerRow_ words per row, pixel x in bit x % 64
  std::vector<std::uint64_t> full_; // one bit per row
};
