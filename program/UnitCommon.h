// Start-up and shut-down of the shared services.
#pragma once

#include <memory>

#include "DarkLevel.h"

class TVelkForm;
class TVelkMidi;
class TVelkTimer;

extern std::unique_ptr<TVelkMidi> Midi;
extern std::unique_ptr<TVelkTimer> Timer;

// Brings the services up, in order, for the main window `window`; the scheduler runs the loop
// the desktop's settings ask for (PORUMINA_LOW_POWER, read at start-up).
void CommonStart(TVelkForm& window);
// Takes down whatever CommonStart made, in order; safe after a start-up that failed midway.
void CommonStop();

// The frame task CommonStart registers: one frame of the scene, copied onto the main window's
// paint box PntMain, which the loop then presents.
void SceneTick();
