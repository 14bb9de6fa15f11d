#include "DisplayScale.h"

#include <algorithm>

namespace {

// Whether `client` pixels enlarged by `scale`, with `frame` around them, fit in `work`. Divides
// the room rather than multiplying the client, so no size can overflow here.
bool FitsSide(std::int32_t client, std::int32_t frame, std::int32_t work, std::int32_t scale) {
  if (work <= 0)
    return true;
  const std::int64_t room = std::int64_t{work} - frame;
  return room >= 0 && client <= room / scale;
}

} // namespace

std::int32_t ChooseDisplayScale(const TScaleRequest& request, const TScaleRoom& room,
                                std::int32_t clientWidth, std::int32_t clientHeight) {
  if (request.Fixed)
    return std::clamp(*request.Fixed, kMinDisplayScale, kMaxDisplayScale);
  std::int32_t scale = std::clamp(request.Desktop, kMinDisplayScale, kMaxDisplayScale);
  while (scale > kMinDisplayScale &&
         !(FitsSide(clientWidth, room.FrameWidth, room.WorkWidth, scale) &&
           FitsSide(clientHeight, room.FrameHeight, room.WorkHeight, scale)))
    --scale;
  return scale;
}
