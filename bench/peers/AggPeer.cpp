// The recorded tendrils as AGG paths, shifted onto our pen's pixel grid.
#include "AggPeer.h"

#include <agg_gamma_functions.h>

#include <cstddef>
#include <cstring>

#include "UnitBmp.h"

// The pixels start white with rows kSceneWidth * 3 bytes apart, and each later member wraps the
// one before it, so this order must follow the declaration order.
TAggPicture::TAggPicture()
    : pixels_(static_cast<std::size_t>(kSceneWidth) * kSceneHeight * 3, 0xFF),
      buffer_(pixels_.data(), kSceneWidth, kSceneHeight, kSceneWidth * 3), format_(buffer_),
      base_(format_), renderer_(base_), stroke_(path_) {
  renderer_.color(agg::rgba8(0, 0, 0));
  // A threshold gamma at one half turns each pixel's coverage into all or nothing, which makes the
  // rasteriser aliased.
  rasterizer_.gamma(agg::gamma_threshold(0.5));
  stroke_.line_cap(agg::round_cap);
  stroke_.line_join(agg::round_join);
}

void TAggPicture::Whiten() {
  std::memset(pixels_.data(), 0xFF, pixels_.size());
}

void TAggPicture::Draw(const TFrameSegments& segments) {
  ForEachTendril(segments, [this](const TSegment* tendril, std::size_t count) {
    const double shift = EndShift(tendril->Width);
    // The path is cleared and the rasteriser reset for each tendril, so no earlier tendril is
    // stroked again.
    path_.remove_all();
    path_.move_to(tendril->X0 + shift, tendril->Y0 + shift);
    for (std::size_t i = 0; i < count; ++i)
      path_.line_to(tendril[i].X1 + shift, tendril[i].Y1 + shift);
    stroke_.width(tendril->Width);
    rasterizer_.reset();
    rasterizer_.add_path(stroke_);
    agg::render_scanlines(rasterizer_, scanline_, renderer_);
  });
}

bool TAggPicture::Black(std::int32_t x, std::int32_t y) const {
  const std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(y) * kSceneWidth + x) * 3;
  // Black means all three bytes are zero.
  return p[0] == 0 && p[1] == 0 && p[2] == 0;
}
