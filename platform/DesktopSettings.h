// The desktop's settings the program heeds, read once at start-up into one value that the
// program and the backend both take from: the display scale (PORUMINA_SCALE, GDK_SCALE and the X
// resource Xft.dpi) and the loop (PORUMINA_LOW_POWER). A value that cannot be used draws a
// complaint, all of them in one format, printed in one place.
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

// The settings as found, unread; none where a setting is not set.
struct TSettingSources {
  std::optional<std::string> Scale;        // PORUMINA_SCALE
  std::optional<std::string> DesktopScale; // GDK_SCALE
  std::optional<std::string> FontDpi;      // the X resource Xft.dpi, as the backend found it
  std::optional<std::string> LowPower;     // PORUMINA_LOW_POWER
};

// What the settings say, and what was wrong with them.
struct TDesktopSettings {
  TScaleRequest Scale;
  TLoopMode LoopMode = TLoopMode::Busy;
  // One line for each value that cannot be used: the variable, its value, the values it takes
  // and what is used instead.
  std::vector<std::string> Complaints;
};

// Reads the sources. PORUMINA_SCALE: a whole number from 1 to 4, fixed; any other value fixes 1
// with a complaint. GDK_SCALE: a whole number of at least 1 (cut to 4), else Xft.dpi / 96
// rounded down (within 1-4); neither complains. PORUMINA_LOW_POWER: "1" the low-power loop;
// unset, "" or "0" the busy loop; anything else the busy loop with a complaint.
TDesktopSettings ReadDesktopSettings(const TSettingSources& sources);

// The sources in the process's environment, with the Xft.dpi the backend found (none: unset).
TSettingSources EnvironmentSettings(std::optional<std::string> fontDpi);

// Prints each complaint on a line of its own to stderr: the one place they are printed.
void PrintComplaints(const TDesktopSettings& settings);
