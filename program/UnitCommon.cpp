#include "UnitCommon.h"

#include "Application.h"
#include "SystemServices.h"
#include "UnitBmp.h"
#include "VelkForm.h"
#include "VelkMidi.h"
#include "VelkPaintBox.h"
#include "VelkTimer.h"

std::unique_ptr<TVelkMidi> Midi;
std::unique_ptr<TVelkTimer> Timer;
// DarkLevel is stored in DarkLevel.cpp, with the scene.

namespace {

// Where the frames are shown: the paint box of the main window's description. Taken from the
// window at start-up rather than from the unit that makes the window, which itself calls
// CommonStart.
TPaintBox* framePaintBox = nullptr;

} // namespace

void CommonStart(TVelkForm& window) {
  framePaintBox = window.FindControl<TPaintBox>("PntMain");
  Randomize();
  Midi = std::make_unique<TVelkMidi>();
  Timer = std::make_unique<TVelkTimer>(window, Application->Settings().LoopMode);
  SceneSetup();
  Timer->AddTask(SceneTick, kFrameInterval, "");
}

void CommonStop() {
  SceneFree();
  Midi.reset();
  Timer.reset();
  framePaintBox = nullptr;
}

void SceneTick() {
  SceneFrame([] { CopyToPaintBox(*BackBuffer, *framePaintBox); });
}
