// The recorded segments through cairo's path calls, shifted onto our pen's pixel grid.
#include "CairoPeer.h"

#include <cstddef>
#include <cstring>

#include "UnitBmp.h"

namespace {

void DrawCairo(cairo_t* cr, const TFrameSegments& segments, TPeerCalls calls) {
  // Per segment, each segment is stroked on its own; per tendril, one stroke covers each chained
  // run.
  if (calls == TPeerCalls::PerSegment) {
    for (const TSegment& s : segments) {
      const double shift = EndShift(s.Width);
      cairo_set_line_width(cr, s.Width);
      cairo_move_to(cr, s.X0 + shift, s.Y0 + shift);
      cairo_line_to(cr, s.X1 + shift, s.Y1 + shift);
      // The stroke clears the path, so the next segment starts a fresh one.
      cairo_stroke(cr);
    }
    return;
  }
  ForEachTendril(segments, [cr](const TSegment* tendril, std::size_t count) {
    const double shift = EndShift(tendril->Width);
    cairo_set_line_width(cr, tendril->Width);
    cairo_move_to(cr, tendril->X0 + shift, tendril->Y0 + shift);
    for (std::size_t i = 0; i < count; ++i)
      cairo_line_to(cr, tendril[i].X1 + shift, tendril[i].Y1 + shift);
    cairo_stroke(cr);
  });
}

} // namespace

TCairoPicture::TCairoPicture(TPeerCalls calls)
    : calls_(calls),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSceneWidth, kSceneHeight)),
      cr_(cairo_create(surface_)) {
  // With antialiasing off a pixel is either fully black or left white, which lets Black test for
  // exact zero.
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_source_rgb(cr_, 0, 0, 0);
}

TCairoPicture::~TCairoPicture() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void TCairoPicture::Whiten() {
  // Flushing before the direct write and marking dirty after keeps cairo in step with the memset.
  cairo_surface_flush(surface_);
  std::memset(cairo_image_surface_get_data(surface_), 0xFF,
              static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)) * kSceneHeight);
  cairo_surface_mark_dirty(surface_);
}

void TCairoPicture::Draw(const TFrameSegments& segments) {
  DrawCairo(cr_, segments, calls_);
  cairo_surface_flush(surface_);
}

bool TCairoPicture::Black(std::int32_t x, std::int32_t y) const {
  const unsigned char* row =
      cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
  std::uint32_t pixel;
  std::memcpy(&pixel, row + 4 * x, 4);
  // RGB24 keeps each pixel in a 32-bit word whose top byte is unused, so only the low 24 bits
  // count.
  return (pixel & 0xFFFFFF) == 0;
}
