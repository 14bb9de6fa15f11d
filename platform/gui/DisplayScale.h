// The whole factor a window is enlarged by on dense screens: what the desktop's settings ask
// for, fitted to the room the screen has. Pure arithmetic, so every backend shares it and tests
// reach it headless.
#pragma once

#include <cstdint>
#include <optional>

// The factors a desktop setting may ask for; larger ones are cut down to this.
constexpr std::int32_t kMinDisplayScale = 1;
constexpr std::int32_t kMaxDisplayScale = 4;

// What the desktop's settings ask of the scale (ReadDesktopSettings makes it).
struct TScaleRequest {
  // PORUMINA_SCALE's factor when it is set (1 when its value is not usable): used as given.
  std::optional<std::int32_t> Fixed;
  // Otherwise the desktop's own factor (GDK_SCALE, else Xft.dpi / 96), lowered until it fits.
  std::int32_t Desktop = kMinDisplayScale;
};

// The room a window has on the screen.
struct TScaleRoom {
  std::int32_t WorkWidth = 0, WorkHeight = 0;   // the screen's work area; 0: unknown, no limit
  std::int32_t FrameWidth = 0, FrameHeight = 0; // the window frame, both sides together
};

// The factor for a window of clientWidth x clientHeight: a fixed one as given; else the
// desktop's, within 1-4, lowered until the enlarged window, frame and all, fits the work area.
std::int32_t ChooseDisplayScale(const TScaleRequest& request, const TScaleRoom& room,
                                std::int32_t clientWidth, std::int32_t clientHeight);
