// What a pen line is drawn into: the rows, their clip and the memo of known ink. Shared by the
// line rasteriser and the cache of its short lines' shapes.
#pragma once

#include <cstdint>

#include "PixelTypes.h"

class TInkMemo;

// Rows of 24-bit pixels and the rectangle of them a line may write (already inside the rows).
// With a memo (a pen batch's, see PenBatch.h), wide lines skip pixels it knows to be the pen's
// colour and tell it what they inked; the memo must then describe exactly these rows, Height rows
// of Width pixels, and nothing else may write them while it is in use. Without one, every line is
// drawn in full.
struct TRasterTarget {
  std::uint8_t* Pixels = nullptr;
  std::int64_t BytesPerLine = 0;
  TRect Clip;
  TInkMemo* Memo = nullptr;
  std::int32_t Width = 0, Height = 0;
};
