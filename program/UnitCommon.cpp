#include "UnitCommon.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "SystemServices.h"
#include "Translate.h"
#include "UnitBmp.h"
#include "UnitForm.h"
#include "VelkForm.h"
#include "VelkMidi.h"
#include "VelkTimer.h"

std::unique_ptr<TVelkMidi> Midi;
std::unique_ptr<TVelkTimer> Timer;
// DarkLevel is stored in DarkLevel.cpp, with the scene.

TLowPowerSwitch ReadLowPowerSwitch(const char* value) {
  const std::string_view text = value != nullptr ? value : "";
  if (text == "1")
    return {TLoopMode::LowPower, ""};
  if (text.empty() || text == "0")
    return {TLoopMode::Busy, ""};
  return {TLoopMode::Busy,
          TrFormat("porumina: %1$s=\"%2$s\" is not a valid value (1: the low-power loop; 0 or "
                   "empty: the default loop); using the default loop",
                   kLowPowerVariable, std::string(text))};
}

void CommonStart(TVelkForm& window) {
  Randomize();
  Midi = std::make_unique<TVelkMidi>();
  const TLowPowerSwitch lowPower = ReadLowPowerSwitch(std::getenv(kLowPowerVariable));
  if (!lowPower.Complaint.empty())
    std::fprintf(stderr, "%s\n", lowPower.Complaint.c_str());
  Timer = std::make_unique<TVelkTimer>(window, lowPower.Mode);
  SceneSetup();
  Timer->AddTask(SceneTick, kFrameInterval, "");
}

void CommonStop() {
  SceneFree();
  Midi.reset();
  Timer.reset();
}
