/*
 * Draws a canvas's pen lines on its bitmap. Points are moved from canvas into target coordinates
 * by adding the origin, clipped to the fixed clip intersected with the bitmap's bounds, and
 * rasterised straight into the bitmap's buffer. The public LineTo and Polyline refuse while a pen
 * batch runs, whereas TPenBatch calls the Draw variants directly with its ink memo.
 */
#include "Canvas.h"

#include "Bitmap.h"
#include "LineRaster.h"
#include "PixelCodec.h"

TCanvas::TCanvas(TBitmap& target) : target_(&target) {}

TCanvas::TCanvas(TBitmap& target, std::int32_t originX, std::int32_t originY, TRect clip)
    : target_(&target), originX_(originX), originY_(originY), fixedClip_(true), clip_(clip) {}

void TCanvas::SetRegion(std::int32_t originX, std::int32_t originY, TRect clip) {
  originX_ = originX;
  originY_ = originY;
  fixedClip_ = true;
  clip_ = clip;
}

TRect TCanvas::ClipRect() const {
  const TRect bounds{0, 0, target_->Width(), target_->Height()};
  // Intersecting on every call keeps a region canvas inside a bitmap that has since shrunk.
  return fixedClip_ ? Intersect(clip_, bounds) : bounds;
}

void TCanvas::MoveTo(std::int32_t x, std::int32_t y) {
  penX_ = x;
  penY_ = y;
}

// The raw pixel address stays valid only until the bitmap replaces its storage.
TRasterTarget TCanvas::PenTarget(const TRect& clip, TInkMemo* memo) {
  return {target_->pixels_.data(), target_->BytesPerLine(), clip, memo,
          target_->Width(),        target_->Height()};
}

void TCanvas::LineTo(std::int32_t x, std::int32_t y) {
  target_->RequireNoPenBatch();
  DrawLineTo(x, y, nullptr);
}

void TCanvas::DrawLineTo(std::int32_t x, std::int32_t y, TInkMemo* memo) {
  RequireTrueColour(*target_, "LineTo");
  const TRect clip = ClipRect();
  bool wrote = false;
  if (clip.Left < clip.Right && clip.Top < clip.Bottom) {
    // Drawing only adds ink in the pen's colour, which a batch's memo learns as it goes.
    wrote = RasterLine(PenTarget(clip, memo), std::int64_t{penX_} + originX_,
                       std::int64_t{penY_} + originY_, std::int64_t{x} + originX_,
                       std::int64_t{y} + originY_, Pen.Width, Pen.Color);
  }
  // The pen moves even when the line was clipped away entirely.
  penX_ = x;
  penY_ = y;
  if (wrote)
    target_->MarkWritten();
}

void TCanvas::Polyline(std::span<const TPoint> points) {
  // An empty or single-point list only moves the pen, so it needs no batch check.
  if (points.size() > 1)
    target_->RequireNoPenBatch();
  DrawPolyline(points, nullptr);
}

void TCanvas::DrawPolyline(std::span<const TPoint> points, TInkMemo* memo) {
  if (points.empty())
    return;
  MoveTo(points.front().X, points.front().Y);
  if (points.size() == 1)
    return;
  RequireTrueColour(*target_, "Polyline");
  const TRect clip = ClipRect();
  bool wrote = false;
  if (clip.Left < clip.Right && clip.Top < clip.Bottom) {
    wrote = RasterPolyline(PenTarget(clip, memo), points.data(), points.size(), originX_, originY_,
                           Pen.Width, Pen.Color);
  }
  penX_ = points.back().X;
  penY_ = points.back().Y;
  if (wrote)
    target_->MarkWritten();
}

TColor TCanvas::Pixel(std::int32_t x, std::int32_t y) const {
  const TRect clip = ClipRect();
  // 64-bit sums keep a large x plus the origin from overflowing before the clip test, which also
  // keeps ScanLine away from rows it would refuse.
  const std::int64_t tx = std::int64_t{x} + originX_, ty = std::int64_t{y} + originY_;
  if (tx < clip.Left || tx >= clip.Right || ty < clip.Top || ty >= clip.Bottom)
    return clInvalid;
  return ReadColor(target_->PixelFormat(), target_->ScanLine(static_cast<std::int32_t>(ty)), tx);
}
