// The wide pen's geometry and paint, shared by the line rasteriser and its shape cache: which
// pixels of each row a pen line covers, worked out exactly in integers, and writing them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "InkMemo.h"
#include "IntegerDivision.h"
#include "PixelTypes.h"

namespace pen_spans {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// Largest r with r * r <= n; the floating estimate is only a starting point.
inline UInt128 ISqrt(UInt128 n) {
  if (n < (UInt128{1} << 52)) {
    const auto small = static_cast<std::uint64_t>(n);
    auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(small)));
    while (r > 0 && r * r > small)
      --r;
    while ((r + 1) * (r + 1) <= small)
      ++r;
    return r;
  }
  auto r = static_cast<UInt128>(std::sqrt(static_cast<long double>(n)));
  while (r > 0 && r * r > n)
    --r;
  while ((r + 1) * (r + 1) <= n)
    ++r;
  return r;
}

// Half-widths of the end discs for the common pen widths: kDiscHalf[w][ry] = isqrt(w*w - ry*ry).
inline constexpr int kTabledWidths = 64;
struct TDiscTable {
  std::int16_t Half[kTabledWidths][kTabledWidths + 1];
};
constexpr TDiscTable MakeDiscTable() {
  TDiscTable table{};
  for (int w = 0; w < kTabledWidths; ++w)
    for (int ry = 0; ry <= w; ++ry) {
      const int n = w * w - ry * ry;
      int s = 0;
      while ((s + 1) * (s + 1) <= n)
        ++s;
      table.Half[w][ry] = static_cast<std::int16_t>(s);
    }
  return table;
}
inline constexpr TDiscTable kDiscHalf = MakeDiscTable();

inline std::int64_t DiscHalfWidth(std::int64_t w, std::int64_t ry) {
  if (w < kTabledWidths)
    return kDiscHalf.Half[w][ry];
  return static_cast<std::int64_t>(ISqrt(static_cast<UInt128>(w * w - ry * ry)));
}

inline constexpr std::size_t kPatternBytes = 48; // 16 pixels, copied in fixed-size blocks

struct TPaint {
  bool Grey;
  std::uint8_t Blue, Green, Red;
  std::uint8_t Pattern[kPatternBytes];
};

inline TPaint MakePaint(TColor color) {
  const std::uint8_t red = RedOf(color);
  const std::uint8_t green = GreenOf(color);
  const std::uint8_t blue = BlueOf(color);
  TPaint paint{red == green && green == blue, blue, green, red, {}};
  for (std::size_t i = 0; i < kPatternBytes; i += 3)
    StoreColor(paint.Pattern + i, color);
  return paint;
}

// Fills pixels left .. right (inclusive) of one row. Pen runs are short, so a grey run is written
// in overlapping 16-byte blocks inline rather than by a call per run. Kept out of line, and
// DiscChord below always inline, as the compiler chose when both were private to one file: left to
// choose for a shared header, it inlined this and called that, and a frame's tendrils cost more
// instructions.
[[gnu::noinline]] inline void FillSpan(std::uint8_t* row, std::int64_t left, std::int64_t right,
                                       const TPaint& paint) {
  std::uint8_t* p = row + 3 * left;
  auto bytes = static_cast<std::size_t>(3 * (right - left + 1));
  if (paint.Grey) {
    if (bytes >= 16) {
      for (std::size_t i = 0; i + 16 < bytes; i += 16)
        std::memcpy(p + i, paint.Pattern, 16);
      std::memcpy(p + bytes - 16, paint.Pattern, 16);
    } else if (bytes >= 8) {
      std::memcpy(p, paint.Pattern, 8);
      std::memcpy(p + bytes - 8, paint.Pattern, 8);
    } else if (bytes >= 4) {
      std::memcpy(p, paint.Pattern, 4);
      std::memcpy(p + bytes - 4, paint.Pattern, 4);
    } else {
      std::memcpy(p, paint.Pattern, 3);
    }
    return;
  }
  for (; bytes >= kPatternBytes; bytes -= kPatternBytes, p += kPatternBytes)
    std::memcpy(p, paint.Pattern, kPatternBytes);
  std::memcpy(p, paint.Pattern, bytes);
}

// Writes what the memo does not know to be ink of one pen run, from its first unknown pixel to
// its last, and the memo learns the run.
[[gnu::noinline]] inline void WriteUnknownRun(std::uint8_t* rowPixels, std::int64_t row,
                                              std::int64_t left, std::int64_t right,
                                              const TPaint& paint, TInkMemo& memo) {
  const auto y = static_cast<std::int32_t>(row);
  std::int32_t first = 0, last = 0;
  memo.LearnUnknown(y, static_cast<std::int32_t>(left), static_cast<std::int32_t>(right), first,
                    last);
  if (first <= last)
    FillSpan(rowPixels, first, last, paint);
}

// floor((start + k * step) / divisor) for k = 0, 1, 2, ..., one row after another without
// dividing again; divisor > 0.
template <typename Int> class TFloorStepper {
public:
  TFloorStepper(Int start, Int step, Int divisor)
      : divisor_(divisor), quotient_(FloorDiv(start, divisor)),
        remainder_(start - quotient_ * divisor), stepQuotient_(FloorDiv(step, divisor)),
        stepRemainder_(step - stepQuotient_ * divisor) {}
  Int Value() const { return quotient_; }
  void Advance() {
    quotient_ += stepQuotient_;
    remainder_ += stepRemainder_;
    if (remainder_ >= divisor_) {
      remainder_ -= divisor_;
      ++quotient_;
    }
  }

private:
  Int divisor_, quotient_, remainder_, stepQuotient_, stepRemainder_;
};

// The x with lo <= a * x + b <= hi, where b grows by bStep from one row to the next.
template <typename Int> class TRowConstraint {
public:
  TRowConstraint(Int a, Int b, Int bStep, Int lo, Int hi)
      : TRowConstraint(a >= 0 ? a : -a, a >= 0 ? b : -b, a >= 0 ? bStep : -bStep, a >= 0 ? lo : -hi,
                       a >= 0 ? hi : -lo, 0) {}
  // Narrows [left, right] to this row's solutions.
  void Narrow(Int& left, Int& right) const {
    if (a_ == 0) {
      if (b_ < lo_ || b_ > hi_)
        right = left - 1;
      return;
    }
    left = std::max(left, first_.Value());
    right = std::min(right, last_.Value());
  }
  void NextRow() {
    b_ += bStep_;
    first_.Advance();
    last_.Advance();
  }

private:
  // With a >= 0: x >= ceil((lo - b) / a) = floor((lo - b + a - 1) / a), x <= floor((hi - b) / a).
  TRowConstraint(Int a, Int b, Int bStep, Int lo, Int hi, int)
      : a_(a), b_(b), bStep_(bStep), lo_(lo), hi_(hi),
        first_(lo - b + a - 1, -bStep, a > 0 ? a : 1), last_(hi - b, -bStep, a > 0 ? a : 1) {}
  Int a_, b_, bStep_, lo_, hi_;
  TFloorStepper<Int> first_, last_;
};

// Where pixel centres sit in the pen's doubled coordinates: 1 for even widths, 0 for odd ones,
// so that a horizontal line of width w covers exactly w rows.
constexpr std::int64_t CentreOffset(std::int64_t width) {
  return width % 2 == 0 ? 1 : 0;
}

// The columns that the pen's disc of width w around the doubled point (px, py) covers on the row
// whose doubled centre is cy (o as below); false when the disc misses the row.
// Always inline (see FillSpan).
template <typename Int>
[[gnu::always_inline]] inline bool DiscChord(Int w, Int o, Int px, Int py, Int cy, Int& left,
                                             Int& right) {
  const Int ry = cy > py ? cy - py : py - cy;
  if (ry > w)
    return false;
  const Int half = DiscHalfWidth(static_cast<std::int64_t>(w), static_cast<std::int64_t>(ry));
  left = CeilDiv<Int>(px - o - half, 2);
  right = FloorDiv<Int>(px - o + half, 2);
  return true;
}

// The wide pen, exactly: in doubled integer coordinates the ends are P0 = (2x0, 2y0) and
// P1 = (2x1, 2y1), and pixel (x, y) has its centre at (2x + o, 2y + o) with o = 1 for even widths
// and o = 0 for odd ones (so a horizontal line of width w covers exactly w rows); the pixel is set
// iff the squared distance from its centre to the segment P0-P1 is <= w * w.
// That set is the union of the discs of radius w around P0 and P1 and the band where
// cross^2 <= w^2 * L^2 and 0 <= dot <= L^2 (L^2 = |P1 - P0|^2); being convex, it meets each row in
// one run, the hull of the three chords. Int must hold the per-row products without overflow.
// Each run of rows clipLeft .. clipRight, firstClipRow .. lastClipRow goes to span(row, left,
// right).
template <typename Int, typename SpanSink>
void CapsuleSpans(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                  std::int64_t width, Int clipLeft, Int clipRight, Int firstClipRow,
                  Int lastClipRow, SpanSink&& span) {
  const Int w = width;
  const Int o = CentreOffset(width);
  const Int p0x = 2 * Int{x0}, p0y = 2 * Int{y0}, p1x = 2 * Int{x1}, p1y = 2 * Int{y1};
  const Int dx = p1x - p0x, dy = p1y - p0y;
  const Int lengthSq = dx * dx + dy * dy;
  // |cross| <= w * L is the same as |cross| <= isqrt(w^2 * L^2) because cross is an integer.
  const Int crossLimit =
      static_cast<Int>(ISqrt(static_cast<UInt128>(w * w) * static_cast<UInt128>(lengthSq)));

  if (clipLeft > clipRight)
    return;
  const Int firstRow = std::max<Int>(CeilDiv<Int>(std::min(p0y, p1y) - w - o, 2), firstClipRow);
  const Int lastRow = std::min<Int>(FloorDiv<Int>(std::max(p0y, p1y) + w - o, 2), lastClipRow);

  if (firstRow > lastRow)
    return;
  // cross(x) = 2dy * x + (o - p0x) * dy - vy * dx,  dot(x) = 2dx * x + (o - p0x) * dx + vy * dy,
  // with vy = cy - p0y growing by 2 per row.
  const Int firstVy = 2 * firstRow + o - p0y;
  TRowConstraint<Int> cross(2 * dy, (o - p0x) * dy - firstVy * dx, -2 * dx, -crossLimit,
                            crossLimit);
  TRowConstraint<Int> dot(2 * dx, (o - p0x) * dx + firstVy * dy, 2 * dy, 0, lengthSq);

  for (Int row = firstRow; row <= lastRow; ++row, cross.NextRow(), dot.NextRow()) {
    const Int cy = 2 * row + o;
    bool any = false;
    Int left = 0, right = -1;
    const auto take = [&](Int l, Int r) {
      if (l > r)
        return;
      left = any ? std::min(left, l) : l;
      right = any ? std::max(right, r) : r;
      any = true;
    };
    const auto disc = [&](Int px, Int py) {
      Int l = 0, r = -1;
      if (DiscChord(w, o, px, py, cy, l, r))
        take(l, r);
    };
    disc(p0x, p0y);
    disc(p1x, p1y);
    if (lengthSq != 0) {
      Int l = clipLeft, r = clipRight;
      cross.Narrow(l, r);
      dot.Narrow(l, r);
      take(l, r);
    }
    if (!any)
      continue;
    left = std::max(left, clipLeft);
    right = std::min(right, clipRight);
    if (left > right)
      continue;
    span(row, left, right);
  }
}

} // namespace pen_spans
