// Rasterising pen lines into 24-bit rows: thin lines step by step, wide ones from the shape cache
// or worked out anew, skipping what a pen batch's memo knows to be ink.
#include "LineRaster.h"

#include <algorithm>
#include <cstdint>

#include "InkMemo.h"
#include "PenSpans.h"
#include "ShapeCache.h"

using namespace pen_spans;

namespace {

// The paint of the last colour asked for: pens keep their colour for many lines.
const TPaint& PaintOf(TColor color) {
  thread_local TColor lastColor = clBlack;
  thread_local TPaint last = MakePaint(clBlack);
  if (color != lastColor) {
    last = MakePaint(color);
    lastColor = color;
  }
  return last;
}

// Writes one pen run of row `row`: all of it without a memo; with one, nothing when the memo
// knows it all (the common case once a picture darkens, so those tests are kept inline).
inline void WriteRun(std::uint8_t* rowPixels, std::int64_t row, std::int64_t left,
                     std::int64_t right, const TPaint& paint, TInkMemo* memo) {
  if (memo == nullptr) {
    FillSpan(rowPixels, left, right, paint);
    return;
  }
  if (left >= memo->Lefts()[row] && right <= memo->Rights()[row])
    return;
  if (memo->KnownShort(static_cast<std::int32_t>(row), static_cast<std::int32_t>(left),
                       static_cast<std::int32_t>(right)))
    return;
  WriteUnknownRun(rowPixels, row, left, right, paint, *memo);
}

template <typename Int>
[[gnu::noinline]] bool FillCapsule(const TRasterTarget& target, TInkMemo* memo, std::int64_t x0,
                                   std::int64_t y0, std::int64_t x1, std::int64_t y1,
                                   std::int64_t width, const TPaint& paint) {
  bool wrote = false;
  CapsuleSpans<Int>(
      x0, y0, x1, y1, width, Int{target.Clip.Left}, Int{target.Clip.Right} - 1,
      Int{target.Clip.Top}, Int{target.Clip.Bottom} - 1, [&](Int row, Int left, Int right) {
        const auto y = static_cast<std::int64_t>(row);
        WriteRun(target.Pixels + y * target.BytesPerLine, y, static_cast<std::int64_t>(left),
                 static_cast<std::int64_t>(right), paint, memo);
        wrote = true;
      });
  return wrote;
}

// One cache per thread, so pictures drawn on several threads need no lock.
TShapeCache& Shapes() {
  thread_local TShapeCache shapes;
  return shapes;
}

// A cosmetic line: one pixel per step along the major axis, the minor offset rounded with ties
// towards the start, the last point left out. Only the steps inside the clip are visited.
[[gnu::noinline]] bool ThinLine(const TRasterTarget& target, std::int64_t x0, std::int64_t y0,
                                std::int64_t x1, std::int64_t y1, const TPaint& paint) {
  const std::int64_t adx = x1 >= x0 ? x1 - x0 : x0 - x1;
  const std::int64_t ady = y1 >= y0 ? y1 - y0 : y0 - y1;
  if (adx == 0 && ady == 0)
    return false;
  const bool xMajor = adx >= ady;
  const std::int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
  const std::int64_t majorStep = (xMajor ? x1 >= x0 : y1 >= y0) ? 1 : -1;
  const std::int64_t minorStep = (xMajor ? y1 >= y0 : x1 >= x0) ? 1 : -1;
  const std::int64_t majorLength = xMajor ? adx : ady, minorLength = xMajor ? ady : adx;
  const TRect& clip = target.Clip;
  const std::int64_t majorLo = xMajor ? clip.Left : clip.Top;
  const std::int64_t majorHi = (xMajor ? std::int64_t{clip.Right} : clip.Bottom) - 1;
  const std::int64_t minorLo = xMajor ? clip.Top : clip.Left;
  const std::int64_t minorHi = (xMajor ? std::int64_t{clip.Bottom} : clip.Right) - 1;
  if (majorLo > majorHi || minorLo > minorHi)
    return false;

  std::int64_t first = majorStep > 0 ? majorLo - major0 : major0 - majorHi;
  std::int64_t last = majorStep > 0 ? majorHi - major0 : major0 - majorLo;
  first = std::max<std::int64_t>(first, 0);
  last = std::min(last, majorLength - 1);
  if (first > last)
    return false;

  // minor offset at step i = floor((2 * i * minorLength + majorLength - 1) / (2 * majorLength))
  const std::int64_t denominator = 2 * majorLength;
  const Int128 numerator = Int128{2} * first * minorLength + majorLength - 1;
  auto offset = static_cast<std::int64_t>(numerator / denominator);
  auto remainder = static_cast<std::int64_t>(numerator % denominator);
  bool wrote = false;
  for (std::int64_t i = first; i <= last; ++i) {
    const std::int64_t minor = minor0 + minorStep * offset;
    if (minor >= minorLo && minor <= minorHi) {
      const std::int64_t major = major0 + majorStep * i;
      const std::int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
      std::uint8_t* p = target.Pixels + y * target.BytesPerLine + 3 * x;
      p[0] = paint.Blue;
      p[1] = paint.Green;
      p[2] = paint.Red;
      wrote = true;
    } else if (minorStep > 0 ? minor > minorHi : minor < minorLo) {
      break;
    }
    remainder += 2 * minorLength;
    if (remainder >= denominator) {
      remainder -= denominator;
      ++offset;
    }
  }
  return wrote;
}

// Below this width the memo's bookkeeping costs more than the runs it saves. Measured on the
// scene's frames (BM_SceneTick): it slowed levels 10 to 100 (pens 2 to 11 pixels wide, frames at
// most 84 % ink) and sped up levels 200 and 300 (pens 21 and 31 wide).
constexpr std::int32_t kMemoMinWidth = 16;

// The memo for a line of this pen, made current; none where it does not pay.
TInkMemo* MemoFor(const TRasterTarget& target, std::int32_t penWidth, TColor color) {
  TInkMemo* memo = target.Memo;
  if (memo == nullptr)
    return nullptr;
  // A line in another colour may overwrite ink: the memo then starts afresh about this colour.
  memo->Prepare(target.Width, target.Height, color);
  // Ink in the memo's colour only ever adds to the truth, so a line may also leave it out.
  return penWidth < kMemoMinWidth ? nullptr : memo;
}

// Pixel rows and columns, inclusive.
struct TLineBox {
  std::int64_t Left, Top, Right, Bottom;
};

// The pen's bounding box, as CapsuleSpans works its rows out.
TLineBox WholeBox(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                  std::int64_t width) {
  const std::int64_t o = CentreOffset(width);
  const auto low = [&](std::int64_t a, std::int64_t b) {
    return CeilDiv<std::int64_t>(2 * std::min(a, b) - width - o, 2);
  };
  const auto high = [&](std::int64_t a, std::int64_t b) {
    return FloorDiv<std::int64_t>(2 * std::max(a, b) + width - o, 2);
  };
  return TLineBox{low(x0, x1), low(y0, y1), high(x0, x1), high(y0, y1)};
}

// One line of a pen wider than 1, without its start disc when `joined` (a line of the same pen
// ended there); `memo` as MemoFor gives it.
bool WideLine(const TRasterTarget& raster, TInkMemo* memo, std::int64_t x0, std::int64_t y0,
              std::int64_t x1, std::int64_t y1, std::int32_t penWidth, const TPaint& paint,
              bool joined) {
  // 64-bit products suffice while coordinates stay within 2^28 and widths within 2^16;
  // beyond that the same rule runs in 128 bits, with widths capped at 2^24.
  constexpr std::int64_t kSmallCoordinate = std::int64_t{1} << 28;
  const auto small = [](std::int64_t v) { return v >= -kSmallCoordinate && v <= kSmallCoordinate; };
  if (!small(x0) || !small(y0) || !small(x1) || !small(y1) || penWidth > (1 << 16)) {
    const std::int64_t width = std::min<std::int64_t>(penWidth, std::int64_t{1} << 24);
    return FillCapsule<Int128>(raster, memo, x0, y0, x1, y1, width, paint);
  }
  if (memo != nullptr) {
    // When the memo knows the pen's box to be ink, so is everything the line would write. Once a
    // picture is mostly ink this settles most lines before their runs are even looked up.
    const TRect& clip = raster.Clip;
    const TLineBox box = WholeBox(x0, y0, x1, y1, penWidth);
    const std::int64_t top = std::max<std::int64_t>(box.Top, clip.Top);
    const std::int64_t bottom = std::min<std::int64_t>(box.Bottom, clip.Bottom - 1);
    const std::int64_t left = std::max<std::int64_t>(box.Left, clip.Left);
    const std::int64_t right = std::min<std::int64_t>(box.Right, clip.Right - 1);
    if (top > bottom || left > right)
      return false;
    const auto first = static_cast<std::int32_t>(top), last = static_cast<std::int32_t>(bottom);
    if (memo->RowsFull(first, last) || memo->Covers(first, last, static_cast<std::int32_t>(left),
                                                    static_cast<std::int32_t>(right)))
      return true;
  }
  if (TShapeCache::Covers(penWidth, x1 - x0, y1 - y0)) {
    bool wrote = false;
    if (Shapes().Fill(raster, memo, x0, y0, x1, y1, penWidth, paint, joined, wrote))
      return wrote;
  }
  return FillCapsule<std::int64_t>(raster, memo, x0, y0, x1, y1, penWidth, paint);
}

// Whether the memo knows the box around all the lines of a polyline to be ink, so that none of
// them would write: once a picture is mostly ink, one test settles whole tendrils.
bool KnownAlready(const TRect& clip, const TInkMemo& memo, const TPoint* points, std::size_t count,
                  std::int64_t originX, std::int64_t originY, std::int32_t penWidth) {
  std::int32_t minX = points[0].X, maxX = minX, minY = points[0].Y, maxY = minY;
  for (std::size_t i = 1; i < count; ++i) {
    minX = std::min(minX, points[i].X);
    maxX = std::max(maxX, points[i].X);
    minY = std::min(minY, points[i].Y);
    maxY = std::max(maxY, points[i].Y);
  }
  const TLineBox box =
      WholeBox(minX + originX, minY + originY, maxX + originX, maxY + originY, penWidth);
  const std::int64_t top = std::max<std::int64_t>(box.Top, clip.Top);
  const std::int64_t bottom = std::min<std::int64_t>(box.Bottom, clip.Bottom - 1);
  const std::int64_t left = std::max<std::int64_t>(box.Left, clip.Left);
  const std::int64_t right = std::min<std::int64_t>(box.Right, clip.Right - 1);
  // A box outside the clip is left to the lines, which then write nothing either.
  return top <= bottom && left <= right &&
         memo.Covers(static_cast<std::int32_t>(top), static_cast<std::int32_t>(bottom),
                     static_cast<std::int32_t>(left), static_cast<std::int32_t>(right));
}

} // namespace

bool RasterLine(const TRasterTarget& target, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                std::int64_t y1, std::int32_t penWidth, TColor color) {
  TInkMemo* memo = MemoFor(target, penWidth, color);
  if (penWidth <= 1)
    return ThinLine(target, x0, y0, x1, y1, PaintOf(color));
  return WideLine(target, memo, x0, y0, x1, y1, penWidth, PaintOf(color), false);
}

bool RasterPolyline(const TRasterTarget& target, const TPoint* points, std::size_t count,
                    std::int64_t originX, std::int64_t originY, std::int32_t penWidth,
                    TColor color) {
  if (count < 2)
    return false;
  TInkMemo* memo = MemoFor(target, penWidth, color);
  if (memo != nullptr &&
      KnownAlready(target.Clip, *memo, points, count, originX, originY, penWidth))
    return true;
  const TPaint& paint = PaintOf(color);
  bool wrote = false;
  std::int64_t x0 = points[0].X + originX, y0 = points[0].Y + originY;
  for (std::size_t i = 1; i < count; ++i) {
    const std::int64_t x1 = points[i].X + originX, y1 = points[i].Y + originY;
    // A thin line leaves its last point out, which the next one starts with: nothing is shared.
    const bool inked = penWidth <= 1
                           ? ThinLine(target, x0, y0, x1, y1, paint)
                           : WideLine(target, memo, x0, y0, x1, y1, penWidth, paint, i > 1);
    if (inked)
      wrote = true;
    x0 = x1;
    y0 = y1;
  }
  return wrote;
}
