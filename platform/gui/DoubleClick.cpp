#include "DoubleClick.h"

#include <cstdlib>

bool TDoubleClickRule::IsDoubleClick(TMouseButton button, std::int32_t x, std::int32_t y,
                                     std::uint32_t milliseconds) {
  // The unsigned difference is the time between the presses across the clock's wrap as well.
  const bool completes = last_ && !last_->Completed && last_->Button == button &&
                         milliseconds - last_->Milliseconds <= kDoubleClickMilliseconds &&
                         std::abs(std::int64_t{x} - last_->X) <= kDoubleClickDistance &&
                         std::abs(std::int64_t{y} - last_->Y) <= kDoubleClickDistance;
  last_ = TPress{button, x, y, milliseconds, completes};
  return completes;
}
