// Start-up and shut-down of the shared services.
#pragma once

#include <memory>
#include <string>

#include "DarkLevel.h"
#include "VelkTimer.h"

class TVelkForm;
class TVelkMidi;
class TVelkTimer;

extern std::unique_ptr<TVelkMidi> Midi;
extern std::unique_ptr<TVelkTimer> Timer;

// The environment variable that turns the scheduler's low-power loop on.
constexpr const char* kLowPowerVariable = "PORUMINA_LOW_POWER";

// The loop mode a value of kLowPowerVariable asks for, and what is wrong with the value.
struct TLowPowerSwitch {
  TLoopMode Mode = TLoopMode::Busy;
  std::string Complaint; // empty when the value is one of the accepted ones
};
// Reads a value of kLowPowerVariable (null when unset): "1" is low power; unset, "" or "0" the
// busy loop; anything else the busy loop with a complaint naming the variable and its values.
TLowPowerSwitch ReadLowPowerSwitch(const char* value);

// Brings the services up, in order, for the main window `window`; the scheduler's mode comes
// from kLowPowerVariable, with its complaint, if any, on stderr.
void CommonStart(TVelkForm& window);
// Takes down whatever CommonStart made, in order; safe after a start-up that failed midway.
void CommonStop();
