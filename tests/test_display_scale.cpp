// Enlarging the scene on dense screens: the factor a window asks for in the room the screen has.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DisplayScale.h"

namespace {

// The scene's size in pixels, which the cases' arithmetic uses: 3 x 400 + 6 = 1206 is the window
// width asked for at scale 3.
constexpr std::int32_t kSceneW = 400, kSceneH = 256;

// No fixed factor; the desktop's factor, which the cases show is cut to 4 and lowered until the
// window fits the work area.
TScaleRequest Desktop(std::int32_t scale) {
  return TScaleRequest{std::nullopt, scale};
}

// A fixed factor, with the desktop's set to its largest; the cases show the work area never lowers
// it.
TScaleRequest Fixed(std::int32_t scale) {
  return TScaleRequest{scale, kMaxDisplayScale};
}

} // namespace

TEST(DisplayScaleTest, DesktopFactorIsLoweredUntilTheWindowFitsTheWorkArea) {
  struct Case {
    const char* what;
    TScaleRequest request;
    std::int32_t workW, workH;
    std::int32_t scale;
  } cases[] = {
      {"1 fits", Desktop(1), 3840, 2160, 1},
      {"2 fits", Desktop(2), 3840, 2160, 2},
      // 3 x 400 + 6 = 1206 is wider than 1024; 2 x 256 + 25 = 537 fits 768.
      {"work area too narrow for 3", Desktop(3), 1024, 768, 2},
      // 4 x 256 + 25 = 1049 fits 1049 exactly, but not 1048.
      {"work area just tall enough for 4", Desktop(4), 1920, 1049, 4},
      {"work area one pixel short of 4", Desktop(4), 1920, 1048, 3},
      {"work area too small even for 1", Desktop(4), 300, 200, 1},
      {"work area narrower than the frame", Desktop(2), 5, 2160, 1},
      {"work area unknown", Desktop(4), 0, 0, 4},
      {"a factor past 4 is cut", Desktop(9), 0, 0, 4},
      {"a fixed factor is not cut by the work area", Fixed(2), 640, 480, 2},
      {"a fixed factor wins over the desktop's", Fixed(1), 3840, 2160, 1},
  };
  for (const Case& c : cases) {
    // The work area, then 6 and 25 as the frame's added width and height; a 0 x 0 area counts as
    // unknown, so only the cut to 4 applies.
    const TScaleRoom room{c.workW, c.workH, 6, 25};
    EXPECT_EQ(ChooseDisplayScale(c.request, room, kSceneW, kSceneH), c.scale) << c.what;
  }
}
