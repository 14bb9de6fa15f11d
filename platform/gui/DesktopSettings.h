// The desktop's settings the program heeds, read once at start-up into one value that the
// program and the backend both take from: the display scale (PORUMINA_SCALE, GDK_SCALE, and what
// the window system says of its display) and the loop (PORUMINA_LOW_POWER, and what the window
// system wants). A value that cannot be used draws a complaint, all of them in one format,
// printed in one place.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "DisplayScale.h"

// The variables the program reads from its environment.
constexpr const char* kScaleVariable = "PORUMINA_SCALE";
constexpr const char* kDesktopScaleVariable = "GDK_SCALE";
constexpr const char* kLowPowerVariable = "PORUMINA_LOW_POWER";

// How the scheduler's loop spends the time between its passes.
enum class TLoopMode {
  // The next pass starts at once: one core stays busy while the loop runs.
  Busy,
  // Each pass ends waiting for a window event or for the next task to fall due.
  LowPower,
};

// What a window system says of its display and its loop, each as what it is; none where it has
// nothing to say. A backend fills in what its system has.
struct TSystemSettings {
  // The X resource Xft.dpi, unread, as a desktop sets it (96 at scale 1).
  std::optional<std::string> FontDpi{};
  // A browser's window.devicePixelRatio: device pixels per CSS pixel.
  std::optional<double> DevicePixelRatio{};
  // The system shows the scene as large as its screen takes it, in whole device pixels per scene
  // pixel: a page fills its viewport, whatever the ratio.
  bool LargestThatFits = false;
  // The system's dots per inch for its windows, as Windows reports it (96 at 100 %).
  std::optional<std::int32_t> SystemDpi{};
  // The loop the system wants unless PORUMINA_LOW_POWER says otherwise: a page must not keep a
  // core busy.
  std::optional<TLoopMode> PreferredLoop{};
};

// The settings as found, unread; none where a variable is not set.
struct TSettingSources {
  std::optional<std::string> Scale{};        // PORUMINA_SCALE
  std::optional<std::string> DesktopScale{}; // GDK_SCALE
  std::optional<std::string> LowPower{};     // PORUMINA_LOW_POWER
  TSystemSettings System{};                  // what the backend found
};

// What the settings say, and what was wrong with them.
struct TDesktopSettings {
  TScaleRequest Scale;
  TLoopMode LoopMode = TLoopMode::Busy;
  // One line for each value that cannot be used: the variable, its value, the values it takes
  // and what is used instead.
  std::vector<std::string> Complaints;
  // What they were read from, so the scale can be read again when the display changes.
  TSettingSources Sources;
};

// Reads the sources. PORUMINA_SCALE: a whole number from 1 to 4, fixed; any other value fixes 1
// with a complaint. Otherwise the desktop's factor, the first of these that is there: GDK_SCALE,
// a whole number of at least 1 (cut to 4); 4 for a system that wants the largest that fits (the
// window's fitting then lowers it); Xft.dpi / 96; the device pixel ratio; the system's DPI / 96;
// each rounded down within 1-4, none complaining; 1 without any. PORUMINA_LOW_POWER:
// "1" the low-power loop, "0" the busy loop; unset or "" the loop the system prefers, else the
// busy loop; anything else the busy loop with a complaint.
TDesktopSettings ReadDesktopSettings(const TSettingSources& sources);

// The settings after the system's display changed to `system`: the scale read again by
// ReadDesktopSettings from the sources read at start-up, with `system` in place of what the
// backend found then; the environment is not read again, and the loop and the complaints stay.
TDesktopSettings WithDisplayChanged(TDesktopSettings settings, const TSystemSettings& system);

// The variables in the process's environment, with what the backend found of its system.
TSettingSources EnvironmentSettings(TSystemSettings system);

// Prints each complaint on a line of its own to stderr: the one place they are printed.
void PrintComplaints(const TDesktopSettings& settings);
