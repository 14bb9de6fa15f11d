// Our canvas behind the same calls as the peers' pictures, so one benchmark template times all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Graphics.h"
#include "PenBatch.h"
#include "TendrilSegments.h"

enum class TOurCalls { PerSegment, PerTendril };

// A white scene-sized bitmap that our canvas draws recorded frames onto, each in a pen batch of
// its own as the scene draws a frame's tendrils: one polyline per tendril, as the scene calls it,
// or MoveTo and LineTo per segment.
class TOurPicture {
public:
  explicit TOurPicture(TOurCalls calls = TOurCalls::PerTendril);
  void Whiten();
  // Gathers the frames' polylines before timing, as the scene gathers them while it walks.
  void Prepare(const std::vector<TFrameSegments>& frames);
  // Draws one frame in a batch of its own.
  void Draw(const TFrameSegments& segments);
  // Opens a batch on the picture, for drawing several frames in one.
  TPenBatch Batch() { return TPenBatch(bitmap_.Canvas(), memory_); }
  // Draws one frame in `batch`, which must be this picture's.
  void Draw(const TFrameSegments& segments, TPenBatch& batch);
  bool Black(std::int32_t x, std::int32_t y);

private:
  struct TPolyline {
    std::int32_t Width;
    std::size_t First, Count;
  };
  struct TFramePolylines {
    std::vector<TPolyline> Lines;
    std::vector<TPoint> Points;
  };
  const TFramePolylines& PolylinesOf(const TFrameSegments& segments);

  TOurCalls calls_;
  TBitmap bitmap_;
  TPenMemory memory_;
  std::map<const TFrameSegments*, TFramePolylines> polylines_;
};
