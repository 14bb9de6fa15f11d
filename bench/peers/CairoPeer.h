// cairo as a yardstick for our lines: aliased, it samples pixel centres.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "TendrilSegments.h"

enum class TPeerCalls { PerSegment, PerTendril };

// A white scene-sized cairo image that recorded frames are stroked onto in black, with round caps
// and joins: one stroke per segment or one path per tendril.
class TCairoPicture {
public:
  explicit TCairoPicture(TPeerCalls calls = TPeerCalls::PerSegment);
  ~TCairoPicture();
  TCairoPicture(const TCairoPicture&) = delete;
  TCairoPicture& operator=(const TCairoPicture&) = delete;

  void Whiten();
  void Draw(const TFrameSegments& segments);
  bool Black(std::int32_t x, std::int32_t y) const;

private:
  TPeerCalls calls_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};
