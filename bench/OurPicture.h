// Our canvas behind the same calls as the peers' pictures, so one benchmark template times all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Graphics.h"
#include "TendrilSegments.h"

enum class TOurCalls { PerSegment, PerTendril };

// A white scene-sized bitmap that our canvas draws recorded frames onto: one polyline per
// tendril, as the scene calls it, or MoveTo and LineTo per segment.
class TOurPicture {
public:
  explicit TOurPicture(TOurCalls calls = TOurCalls::PerTendril);
  void Whiten();
  // Gathers the frames' polylines before timing, as the scene gathers them while it walks.
  void Prepare(const std::vector<TFrameSegments>& frames);
  void Draw(const TFrameSegments& segments);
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
  std::map<const TFrameSegments*, TFramePolylines> polylines_;
};
