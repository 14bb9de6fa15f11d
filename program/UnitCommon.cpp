#include "UnitCommon.h"

#include "Application.h"
#include "SystemServices.h"
#include "UnitBmp.h"
#include "UnitForm.h"
#include "VelkForm.h"
#include "VelkMidi.h"
#include "VelkPaintBox.h"
#include "VelkTimer.h"

std::unique_ptr<TVelkMidi> Midi;
std::unique_ptr<TVelkTimer> Timer;
// DarkLevel is stored in DarkLevel.cpp, with the scene.

void CommonStart(TVelkForm& window) {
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
}

void SceneTick() {
  // The main window exists by the time the loop runs a task: the task starts with the loop, which
  // its construction hands over.
  SceneFrame([] { CopyToPaintBox(*BackBuffer, *FormMain->PntMain); });
}
