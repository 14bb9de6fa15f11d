// Clock, beep and the seeding of the random generator from the clock, over the installed backend.
// The generator itself is in RandomNumbers.h, included here so that a program finds every system
// service through this one header.
#pragma once

#include <cstdint>

#include "RandomNumbers.h"

// Milliseconds since the backend's start, as a wrapping 32-bit count.
std::uint32_t timeGetTime();
// Sounds the system beep; only type 0 is used.
void MessageBeep(std::uint32_t type);
// Seeds the process-wide generator from the time of day in milliseconds.
void Randomize();
