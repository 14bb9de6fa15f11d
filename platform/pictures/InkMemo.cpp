/*
 * Remembers which pixels of a picture hold the ink colour: a bit per pixel in 64-bit words per
 * row, each row's longest known run in lefts_ and rights_, and a bit per row that is ink end to
 * end. Reset sizes every table and must come first, since the other calls index them unchecked.
 * Unknown and LearnUnknown find a run's first and last unknown pixels from word masks and bit
 * counts. Learn and LearnUnknown set the bits, then KnowRunAround updates the row's run and full
 * bit, which Covers and RowsFull read for whole boxes.
 */
#include "InkMemo.h"

#include <algorithm>
#include <bit>

void TInkMemo::Reset(std::int32_t width, std::int32_t height, TColor ink) {
  // Known only once every table has its new size: if one cannot be had, the memo stays unknown.
  known_ = false;
  // Rounds the width up to whole words: width 100 gives 2 words, width 64 gives 1.
  wordsPerRow_ = (static_cast<std::size_t>(width) + 63) / 64;
  // Left 1 and right 0 make every row's known run start empty (left > right).
  lefts_.assign(static_cast<std::size_t>(height), 1);
  rights_.assign(static_cast<std::size_t>(height), 0);
  bits_.assign(wordsPerRow_ * static_cast<std::size_t>(height), 0);
  full_.assign((static_cast<std::size_t>(height) + 63) / 64, 0);
  ink_ = ink;
  width_ = width;
  height_ = height;
  known_ = true;
}

std::int32_t TInkMemo::FirstUnknown(const std::uint64_t* bits, std::int32_t from,
                                    std::int32_t to) const {
  if (from > to)
    return to + 1;
  auto word = static_cast<std::size_t>(from) >> 6;
  // Clears the bits below `from` in its word: from = 70 looks at word 1 from bit 6 on.
  std::uint64_t unknown = ~bits[word] & (~std::uint64_t{0} << (from & 63));
  const auto lastWord = static_cast<std::size_t>(to) >> 6;
  while (unknown == 0) {
    if (++word > lastWord)
      return to + 1;
    unknown = ~bits[word];
  }
  const auto at =
      static_cast<std::int32_t>((word << 6) + static_cast<std::size_t>(std::countr_zero(unknown)));
  // Unknown bits past `to` in the last word are clamped: to = 65 with the first unknown bit at 67
  // gives 66, that is to + 1.
  return std::min(at, to + 1);
}

std::int32_t TInkMemo::LastUnknown(const std::uint64_t* bits, std::int32_t from,
                                   std::int32_t to) const {
  if (from > to)
    return from - 1;
  auto word = static_cast<std::size_t>(to) >> 6;
  std::uint64_t unknown = ~bits[word] & (~std::uint64_t{0} >> (63 - (to & 63)));
  const auto firstWord = static_cast<std::size_t>(from) >> 6;
  while (unknown == 0) {
    // The comparison comes before the decrement, so the word index never goes below firstWord.
    if (word-- == firstWord)
      return from - 1;
    unknown = ~bits[word];
  }
  const auto at = static_cast<std::int32_t>((word << 6) + 63 -
                                            static_cast<std::size_t>(std::countl_zero(unknown)));
  return std::max(at, from - 1);
}

void TInkMemo::Unknown(std::int32_t row, std::int32_t left, std::int32_t right, std::int32_t& first,
                       std::int32_t& last) const {
  const std::uint64_t* bits = RowBits(row);
  first = FirstUnknown(bits, left, right);
  // With nothing unknown, last = left - 1 keeps first > last; otherwise the backward search can
  // start at first, since nothing before it is unknown.
  last = first > right ? left - 1 : LastUnknown(bits, first, right);
}

void TInkMemo::Learn(std::int32_t row, std::int32_t left, std::int32_t right) {
  auto* bits = bits_.data() + static_cast<std::size_t>(row) * wordsPerRow_;
  const auto firstWord = static_cast<std::size_t>(left) >> 6;
  const auto lastWord = static_cast<std::size_t>(right) >> 6;
  for (std::size_t word = firstWord; word <= lastWord; ++word) {
    std::uint64_t mask = ~std::uint64_t{0};
    if (word == firstWord)
      mask &= ~std::uint64_t{0} << (left & 63);
    if (word == lastWord)
      mask &= ~std::uint64_t{0} >> (63 - (right & 63));
    bits[word] |= mask;
  }
  KnowRunAround(row, bits, left, right);
}

void TInkMemo::LearnUnknown(std::int32_t row, std::int32_t left, std::int32_t right,
                            std::int32_t& first, std::int32_t& last) {
  auto* bits = bits_.data() + static_cast<std::size_t>(row) * wordsPerRow_;
  const auto firstWord = static_cast<std::size_t>(left) >> 6;
  const auto lastWord = static_cast<std::size_t>(right) >> 6;
  // Runs over more than two words take the general path; Learn is skipped when all was known,
  // leaving the run and full bits untouched.
  if (lastWord > firstWord + 1) {
    Unknown(row, left, right, first, last);
    if (first <= last)
      Learn(row, left, right);
    return;
  }
  // A pen run lies within two neighbouring words: both at once, without loops.
  const std::uint64_t head = ~std::uint64_t{0} << (left & 63);
  const std::uint64_t tail = ~std::uint64_t{0} >> (63 - (right & 63));
  const bool oneWord = firstWord == lastWord;
  const std::uint64_t lowMask = oneWord ? head & tail : head;
  const std::uint64_t highMask = oneWord ? 0 : tail;
  // For left 60 and right 70: the low mask is bits 60..63 of word 0, the high mask bits 0..6 of
  // word 1.
  const std::uint64_t lowUnknown = ~bits[firstWord] & lowMask;
  const std::uint64_t highUnknown = ~bits[lastWord] & highMask;
  // Returns first > last, so the caller writes nothing.
  if ((lowUnknown | highUnknown) == 0) {
    first = left;
    last = left - 1;
    return;
  }
  const auto lowBase = static_cast<std::int32_t>(firstWord << 6);
  const auto highBase = static_cast<std::int32_t>(lastWord << 6);
  first = lowUnknown != 0 ? lowBase + std::countr_zero(lowUnknown)
                          : highBase + std::countr_zero(highUnknown);
  last = highUnknown != 0 ? highBase + 63 - std::countl_zero(highUnknown)
                          : lowBase + 63 - std::countl_zero(lowUnknown);
  bits[firstWord] |= lowMask;
  // In the one-word case highMask is 0, so this leaves the shared word as it is.
  bits[lastWord] |= highMask;
  KnowRunAround(row, bits, left, right);
}

void TInkMemo::KnowRunAround(std::int32_t row, const std::uint64_t* bits, std::int32_t left,
                             std::int32_t right) {
  // The whole run of ink around the new pixels; runs of known ink only ever grow, so it either
  // holds the row's known run or lies apart from it, and the longer one is kept.
  const std::int32_t runLeft = LastUnknown(bits, 0, left - 1) + 1;
  const std::int32_t runRight = FirstUnknown(bits, right + 1, width_ - 1) - 1;
  std::int32_t& knownLeft = lefts_[static_cast<std::size_t>(row)];
  std::int32_t& knownRight = rights_[static_cast<std::size_t>(row)];
  // Ties go to the new run: a known 10..20 and a new 40..50 leave 40..50.
  if (knownLeft > knownRight || runRight - runLeft >= knownRight - knownLeft) {
    knownLeft = runLeft;
    knownRight = runRight;
  }
  if (runLeft == 0 && runRight == width_ - 1)
    full_[static_cast<std::size_t>(row) >> 6] |= Bit(row);
}

bool TInkMemo::Covers(std::int32_t first, std::int32_t last, std::int32_t left,
                      std::int32_t right) const {
  // Every row without stopping early, so the loop runs several rows at a time.
  std::int32_t missing = 0;
  // Takes first .. last as valid row indices, with first <= last.
  for (std::int32_t y = first; y <= last; ++y)
    missing |= (lefts_[static_cast<std::size_t>(y)] > left ? 1 : 0) |
               (rights_[static_cast<std::size_t>(y)] < right ? 1 : 0);
  return missing == 0;
}

bool TInkMemo::RowsFull(std::int32_t first, std::int32_t last) const {
  auto word = static_cast<std::size_t>(first) >> 6;
  const auto lastWord = static_cast<std::size_t>(last) >> 6;
  // Bits first .. last of the words they span, all set.
  std::uint64_t need = ~std::uint64_t{0} << (first & 63);
  // Every word before the last must have all its needed bits set; after the first word the mask is
  // all ones.
  for (; word < lastWord; ++word, need = ~std::uint64_t{0})
    if ((full_[word] & need) != need)
      return false;
  // Trims the mask to bit `last`: first 3 and last 5 in one word need bits 3..5.
  need &= ~std::uint64_t{0} >> (63 - (last & 63));
  return (full_[word] & need) == need;
}
