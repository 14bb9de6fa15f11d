// The darkness level, declared with the shared services in UnitCommon.h. It is the scene's state,
// so it is stored with the scene library: the tools that play the scene then need none of the
// services (the MIDI handle, the scheduler) that UnitCommon.cpp brings up.
#include "UnitCommon.h"

std::int32_t DarkLevel = 10;
