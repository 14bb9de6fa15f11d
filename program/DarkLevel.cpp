// The darkness level is the scene's state, so it is stored with the scene library: the tools that
// play the scene then need none of the services (the MIDI handle, the scheduler) of UnitCommon.
#include "DarkLevel.h"

std::int32_t DarkLevel = kMinLevel;
