#include "DesktopSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Translate.h"

namespace {

// The one format of every complaint about a setting.
std::string Complaint(const char* variable, const std::string& value, const std::string& accepted,
                      const std::string& instead) {
  return TrFormat("porumina: %1$s=\"%2$s\" is not a valid value (%3$s); %4$s", variable, value,
                  accepted, instead);
}

// The value of a text made of decimal digits only, no sign or space; none otherwise (or when
// absurdly long, which no factor is).
std::optional<std::int32_t> WholeNumber(const std::string& text) {
  if (text.empty() || text.size() > 6 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return static_cast<std::int32_t>(std::stol(text));
}

// The number a resource value starts with, as X programs read Xft.dpi ("192", "192.5"), in any
// locale; none when it starts with none.
std::optional<double> LeadingNumber(const std::string& text) {
  // Digits, then optionally a point and more digits, read by hand: std::from_chars has no
  // floating point in the libc++ of Debian 12's emscripten, which builds the page, and a stream
  // would bring the whole of iostreams and locales into the page.
  const auto digit = [&text](std::size_t at) {
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
  };
  double value = 0.0;
  std::size_t at = 0;
  bool any = false;
  for (; digit(at); ++at, any = true)
    value = value * 10.0 + (text[at] - '0');
  if (at < text.size() && text[at] == '.') {
    double place = 0.1;
    for (++at; digit(at); ++at, place /= 10.0, any = true)
      value += (text[at] - '0') * place;
  }
  if (!any)
    return std::nullopt;
  return value;
}

// A ratio of device pixels to pixels at scale 1 as a factor: its whole part, within 1-4; none for
// a ratio that is not a number.
std::optional<std::int32_t> WholeFactor(double ratio) {
  if (!std::isfinite(ratio))
    return std::nullopt;
  return static_cast<std::int32_t>(
      std::clamp(std::floor(ratio), double{kMinDisplayScale}, double{kMaxDisplayScale}));
}

// The desktop's own factor: the first of a whole GDK_SCALE, the largest there is when the system
// wants the largest that fits, Xft.dpi / 96, the device pixel ratio and the system's DPI / 96 that
// is there, rounded down.
std::int32_t DesktopScale(const TSettingSources& sources) {
  if (sources.DesktopScale) {
    const std::optional<std::int32_t> gdk = WholeNumber(*sources.DesktopScale);
    if (gdk && *gdk >= kMinDisplayScale)
      return std::min(*gdk, kMaxDisplayScale);
  }
  const TSystemSettings& system = sources.System;
  // As large as can be: ChooseDisplayScale lowers it until the window fits the screen.
  if (system.LargestThatFits)
    return kMaxDisplayScale;
  std::optional<std::int32_t> factor;
  if (system.FontDpi)
    if (const std::optional<double> dpi = LeadingNumber(*system.FontDpi))
      factor = WholeFactor(*dpi / 96.0);
  if (!factor && system.DevicePixelRatio)
    factor = WholeFactor(*system.DevicePixelRatio);
  if (!factor && system.SystemDpi)
    factor = WholeFactor(*system.SystemDpi / 96.0);
  return factor.value_or(kMinDisplayScale);
}

void ReadScale(const TSettingSources& sources, TDesktopSettings& settings) {
  settings.Scale.Desktop = DesktopScale(sources);
  if (!sources.Scale)
    return;
  const std::optional<std::int32_t> given = WholeNumber(*sources.Scale);
  if (given && *given >= kMinDisplayScale && *given <= kMaxDisplayScale) {
    settings.Scale.Fixed = given;
    return;
  }
  settings.Scale.Fixed = kMinDisplayScale;
  settings.Complaints.push_back(
      Complaint(kScaleVariable, *sources.Scale,
                TrFormat("a whole number from %1$s to %2$s", kMinDisplayScale, kMaxDisplayScale),
                TrFormat("using scale %1$s", kMinDisplayScale)));
}

void ReadLoopMode(const TSettingSources& sources, TDesktopSettings& settings) {
  const std::string value = sources.LowPower.value_or("");
  if (value.empty()) {
    settings.LoopMode = sources.System.PreferredLoop.value_or(TLoopMode::Busy);
    return;
  }
  if (value == "1") {
    settings.LoopMode = TLoopMode::LowPower;
    return;
  }
  settings.LoopMode = TLoopMode::Busy;
  if (value == "0")
    return;
  settings.Complaints.push_back(Complaint(kLowPowerVariable, value,
                                          Tr("1: the low-power loop; 0 or empty: the default loop"),
                                          Tr("using the default loop")));
}

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr)
    return std::nullopt;
  return std::string(value);
}

} // namespace

TDesktopSettings ReadDesktopSettings(const TSettingSources& sources) {
  TDesktopSettings settings;
  ReadScale(sources, settings);
  ReadLoopMode(sources, settings);
  settings.Sources = sources;
  return settings;
}

TDesktopSettings WithDisplayChanged(TDesktopSettings settings, const TSystemSettings& system) {
  settings.Sources.System = system;
  settings.Scale = ReadDesktopSettings(settings.Sources).Scale;
  return settings;
}

TSettingSources EnvironmentSettings(TSystemSettings system) {
  TSettingSources sources;
  sources.Scale = Environment(kScaleVariable);
  sources.DesktopScale = Environment(kDesktopScaleVariable);
  sources.LowPower = Environment(kLowPowerVariable);
  sources.System = std::move(system);
  return sources;
}

void PrintComplaints(const TDesktopSettings& settings) {
  for (const std::string& complaint : settings.Complaints)
    std::fprintf(stderr, "%s\n", complaint.c_str());
}
