// Whole-number enlargement of a fixed-size scene on dense screens: the factor taken from the
// desktop's settings, and where the enlarged scene sits in a client area of whatever size the
// window really got. Pure arithmetic, so every backend shares it and tests reach it headless.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The factors a desktop setting may ask for; larger ones are cut down to this.
constexpr std::int32_t kMinDisplayScale = 1;
constexpr std::int32_t kMaxDisplayScale = 4;

// What the desktop says about the scale, and the room a window has.
struct TScaleSources {
  std::optional<std::string> PoruminaScale;       // PORUMINA_SCALE, when set: overrides the rest
  std::optional<std::string> GdkScale;            // GDK_SCALE, when set
  std::optional<double> XftDpi;                   // the X resource Xft.dpi, when set
  std::int32_t WorkWidth = 0, WorkHeight = 0;     // the screen's work area; 0: unknown, no limit
  std::int32_t ClientWidth = 0, ClientHeight = 0; // the window's client area before enlarging
  std::int32_t FrameWidth = 0, FrameHeight = 0;   // the window frame, both sides together
};

// A chosen factor, and what to tell the user on stderr about it (empty: nothing).
struct TScaleChoice {
  std::int32_t Scale = kMinDisplayScale;
  std::string Warning;
};

// The factor for a window: a valid PORUMINA_SCALE (1-4) as given; else a whole GDK_SCALE, else
// Xft.dpi / 96 rounded down, each within 1-4 and lowered until the enlarged window, frame and
// all, fits the work area. A bad PORUMINA_SCALE gives 1 and a warning naming it.
TScaleChoice ChooseDisplayScale(const TScaleSources& sources);

// Where a scene enlarged by Scale lies in a client area: the largest whole factor that fits
// (1 when not even the scene itself fits), centred; Left and Top are negative when it overflows.
struct TScenePlacement {
  std::int32_t SceneWidth = 0, SceneHeight = 0;
  std::int32_t Scale = 1;
  std::int32_t Left = 0, Top = 0;
  std::int32_t Width() const { return SceneWidth * Scale; }
  std::int32_t Height() const { return SceneHeight * Scale; }
};

// Places a sceneWidth x sceneHeight scene in a clientWidth x clientHeight area.
TScenePlacement PlaceScene(std::int32_t sceneWidth, std::int32_t sceneHeight,
                           std::int32_t clientWidth, std::int32_t clientHeight);

// A point of the scene.
struct TScenePoint {
  std::int32_t X = 0, Y = 0;
};

// The scene pixel under client point (x, y); a point on the border around the scene counts as
// the nearest scene pixel, so that a press anywhere in the client area lands in the scene.
TScenePoint SceneAt(const TScenePlacement& placement, std::int32_t x, std::int32_t y);
