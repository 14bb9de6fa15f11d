// AGG 2.6 as a yardstick for our lines, its scanline rasteriser made aliased.
#pragma once

#include <agg_conv_stroke.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgb.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_bin.h>

#include <cstdint>
#include <vector>

#include "TendrilSegments.h"

// A white scene-sized 24-bit picture laid out like ours that recorded frames are stroked onto in
// black: one path per tendril, round caps and joins, a pixel set when the stroke covers at least
// half of it, written by the binary scanline renderer.
class TAggPicture {
public:
  TAggPicture();
  void Whiten();
  void Draw(const TFrameSegments& segments);
  bool Black(std::int32_t x, std::int32_t y) const;

private:
  using TFormat = agg::pixfmt_bgr24;
  using TBase = agg::renderer_base<TFormat>;
  std::vector<std::uint8_t> pixels_;
  agg::rendering_buffer buffer_;
  TFormat format_;
  TBase base_;
  agg::renderer_scanline_bin_solid<TBase> renderer_;
  agg::rasterizer_scanline_aa<> rasterizer_;
  agg::scanline_bin scanline_;
  agg::path_storage path_;
  agg::conv_stroke<agg::path_storage> stroke_;
};
