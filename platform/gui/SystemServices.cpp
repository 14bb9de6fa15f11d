/*
 * Forwards the clock, the beep and random seeding to whichever backend is currently installed.
 */
#include "SystemServices.h"

#include "Backend.h"

std::uint32_t timeGetTime() {
  return CurrentBackend().ClockMilliseconds();
}

void MessageBeep(std::uint32_t) {
  CurrentBackend().Beep();
}

void Randomize() {
  SeedRandom(CurrentBackend().TimeOfDayMilliseconds());
}
