// The program's unit-level state, put back as a fresh process has it, so whole-program tests can
// run one after another in one process.
#pragma once

#include <cstdlib>

#include "DesktopSettings.h"
#include "RandomNumbers.h"
#include "UnitBmp.h"
#include "VelkMidi.h"
#include "VelkTimer.h"

inline void ResetProgramState() {
  DarkLevel = kMinLevel;
  Tasks.clear();
  Roots.clear();
  TimerExists = false;
  MidiExists = false;
  SetRandomSource(nullptr);
  // The settings a player may have exported: whole-program tests pick their loop and scale
  // themselves.
  for (const char* variable : {kLowPowerVariable, kScaleVariable, kDesktopScaleVariable})
    unsetenv(variable);
}
