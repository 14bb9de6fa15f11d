// A frame's tendrils as the pen lines the scene draws, so that our canvas and the peers can be
// given the very same lines. Each picture the line benchmarks draw on (ours, cairo's, AGG's)
// answers Whiten() (every pixel white), Draw(segments) (one frame's lines in black) and
// Black(x, y) (whether that pixel is black).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One pen line as the scene draws it.
struct TSegment {
  std::int32_t Width;
  std::int32_t X0, Y0, X1, Y1;
};
using TFrameSegments = std::vector<TSegment>;

// A tendril's segments follow on from each other with one pen width, so a run of segments
// where each starts at the previous end, in one width, is one path: stroked with round caps and
// round joins it covers the same pixels as its segments stroked one by one.
template <typename PathSink> void ForEachTendril(const TFrameSegments& segments, PathSink&& path) {
  std::size_t first = 0;
  for (std::size_t i = 1; i <= segments.size(); ++i) {
    const bool chained = i < segments.size() && segments[i].Width == segments[i - 1].Width &&
                         segments[i].X0 == segments[i - 1].X1 &&
                         segments[i].Y0 == segments[i - 1].Y1;
    if (!chained) {
      path(&segments[first], i - first);
      first = i;
    }
  }
}

// Our wide pen puts odd-width ends on pixel centres and even-width ends on pixel corners, so the
// peers get the same geometry by this shift.
inline double EndShift(std::int32_t width) {
  return width % 2 == 0 ? 0.0 : 0.5;
}
