// Frames recorded from the game's own tendril walk, for the line benchmarks to replay.
#pragma once

#include <cstdint>
#include <vector>

#include "TendrilSegments.h"

class TPenBatch;

// Twenty frames at `level` from the fixed seed with the current sprite's roots, recorded at the
// first call for that level.
const std::vector<TFrameSegments>& RecordedFrames(std::int32_t level);

// Draws `segments` in `batch`, one MoveTo and LineTo per segment.
void DrawOurs(TPenBatch& batch, const TFrameSegments& segments);

// Whether a recorded frame, replayed, gives SceneTick's picture of the same frame; without it
// the line benchmarks would time frames the program never draws.
bool RecordingMatchesTheScene();
