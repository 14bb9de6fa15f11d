// A window's icon as the window systems take it: one small square of red, green, blue and alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "Graphics.h"

// The side, in pixels, of the square icon a window hands its window system (a desktop's title
// bar and task list, a browser's tab).
constexpr std::int32_t kWindowIconSide = 32;

// `picture` resampled by nearest neighbour to kWindowIconSide x kWindowIconSide pixels of red,
// green, blue and alpha, opaque but where the picture holds `transparent`; empty for an empty
// picture.
std::vector<std::uint8_t> WindowIconRgba(const TBitmap& picture, TColor transparent);
