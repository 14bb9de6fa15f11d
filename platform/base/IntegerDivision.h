// Division that rounds toward minus or plus infinity, which pixel geometry needs where C++'s
// division truncates toward zero.
#pragma once

// Floor of a / b for b > 0, exact for negative a.
template <typename Int> constexpr Int FloorDiv(Int a, Int b) {
  const Int q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Ceiling of a / b for b > 0, exact for negative a.
template <typename Int> constexpr Int CeilDiv(Int a, Int b) {
  const Int q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}
