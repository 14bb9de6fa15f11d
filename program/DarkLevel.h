// The darkness level and its bounds: the one game state that lasts from frame to frame.
#pragma once

#include <cstdint>

constexpr std::int32_t kMinLevel = 10;
constexpr std::int32_t kMaxLevel = 300;

// The darkness level: kMinLevel at start, always kMinLevel .. kMaxLevel. UnitCommon declares it
// for the program (through this header); it is stored with the scene, which reads and changes it.
extern std::int32_t DarkLevel;
