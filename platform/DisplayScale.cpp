/*
 * Turns the desktop's scale settings into one whole enlargement factor, then maps between a client
 * area and the scene inside it. ChooseDisplayScale reads the variables with WholeNumber, takes the
 * desktop's wish from DesktopScale and lowers it until Fits accepts it. PlaceScene centres the
 * enlarged scene, and SceneAt reverses that placement for pointer positions. Both use FloorDiv, so
 * negative offsets round towards minus infinity.
 */
#include "DisplayScale.h"

#include <algorithm>
#include <cmath>

#include "Translate.h"

namespace {

// The value of a text made of decimal digits only, no sign or space; none otherwise (or when
// absurdly long, which no factor is).
std::optional<std::int32_t> WholeNumber(const std::string& text) {
  // Six digits at most keep the value below 1000000, so std::stol cannot throw and the cast to 32
  // bits loses nothing; leading zeros pass, "007" giving 7.
  if (text.empty() || text.size() > 6 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return static_cast<std::int32_t>(std::stol(text));
}

// The factor the desktop asks for, before the work area has its say.
std::int32_t DesktopScale(const TScaleSources& sources) {
  // A GDK_SCALE that is not a whole number of at least 1, such as "0" or "1.5", falls through to
  // Xft.dpi instead of being refused.
  if (sources.GdkScale) {
    const std::optional<std::int32_t> gdk = WholeNumber(*sources.GdkScale);
    if (gdk && *gdk >= kMinDisplayScale)
      return std::min(*gdk, kMaxDisplayScale);
  }
  // The cast truncates: Xft.dpi 144 gives 1.5, so 1; 192 gives 2; 500 is cut to 4. A dpi below 96,
  // NaN or infinity leaves the factor at 1.
  if (sources.XftDpi && std::isfinite(*sources.XftDpi) && *sources.XftDpi >= 96.0)
    return static_cast<std::int32_t>(std::min(*sources.XftDpi / 96.0, double{kMaxDisplayScale}));
  return kMinDisplayScale;
}

// Products are taken in 64 bits so a large client side times the factor cannot overflow, and a
// work side of 0 or less means no limit. Example: client width 640, frame 10 and factor 2 need
// 1290, so a work width of 1280 refuses factor 2.
bool Fits(const TScaleSources& sources, std::int32_t scale) {
  const auto fits = [scale](std::int32_t client, std::int32_t frame, std::int32_t work) {
    return work <= 0 || std::int64_t{client} * scale + frame <= work;
  };
  return fits(sources.ClientWidth, sources.FrameWidth, sources.WorkWidth) &&
         fits(sources.ClientHeight, sources.FrameHeight, sources.WorkHeight);
}

// Rounds down for a positive b, where C++ division rounds towards zero: FloorDiv(-5, 2) is -3, not
// -2.
std::int32_t FloorDiv(std::int32_t a, std::int32_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

TScaleChoice ChooseDisplayScale(const TScaleSources& sources) {
  // A set PORUMINA_SCALE decides alone, even an invalid one, and is never lowered to fit the work
  // area.
  if (sources.PoruminaScale) {
    const std::optional<std::int32_t> given = WholeNumber(*sources.PoruminaScale);
    if (given && *given >= kMinDisplayScale && *given <= kMaxDisplayScale)
      return TScaleChoice{*given, ""};
    return TScaleChoice{kMinDisplayScale,
                        TrFormat("porumina: PORUMINA_SCALE=\"%1$s\" is not a whole number from "
                                 "%2$s to %3$s; using scale %4$s",
                                 *sources.PoruminaScale, kMinDisplayScale, kMaxDisplayScale,
                                 kMinDisplayScale)};
  }
  std::int32_t scale = DesktopScale(sources);
  // Lowered one step at a time; factor 1 is kept even when the window still does not fit.
  while (scale > kMinDisplayScale && !Fits(sources, scale))
    --scale;
  return TScaleChoice{scale, ""};
}

TScenePlacement PlaceScene(std::int32_t sceneWidth, std::int32_t sceneHeight,
                           std::int32_t clientWidth, std::int32_t clientHeight) {
  TScenePlacement placement;
  placement.SceneWidth = std::max(sceneWidth, 0);
  placement.SceneHeight = std::max(sceneHeight, 0);
  // An empty scene keeps factor 1 and size 0 and is centred as a point. Example: scene 320 x 200
  // in 1000 x 700 gives min(3, 3) = 3, a 960 x 600 picture at Left 20, Top 50. A client narrower
  // than the scene makes the quotient 0, which is raised to 1.
  if (placement.SceneWidth > 0 && placement.SceneHeight > 0)
    placement.Scale = std::max(
        std::min(clientWidth / placement.SceneWidth, clientHeight / placement.SceneHeight), 1);
  // Rounding down keeps odd overflows consistent: client width 299 for a 320-wide scene gives
  // FloorDiv(-21, 2) = -11.
  placement.Left = FloorDiv(clientWidth - placement.Width(), 2);
  placement.Top = FloorDiv(clientHeight - placement.Height(), 2);
  return placement;
}

TScenePoint SceneAt(const TScenePlacement& placement, std::int32_t x, std::int32_t y) {
  const auto axis = [&placement](std::int32_t at, std::int32_t origin, std::int32_t side) {
    // Example: Left 20 and Scale 3 map x 25 to pixel 1, and x 10 to FloorDiv(-10, 3) = -4, clamped
    // to 0. A side of 0 clamps to 0 rather than -1.
    return std::clamp(FloorDiv(at - origin, placement.Scale), 0, std::max(side - 1, 0));
  };
  return TScenePoint{axis(x, placement.Left, placement.SceneWidth),
                     axis(y, placement.Top, placement.SceneHeight)};
}
