// Lines drawn in a batch that remembers its own ink: the pen's fast way over a picture it darkens
// line after line, with what it remembers bounded by the batch's life.
#pragma once

#include <cstdint>
#include <span>

#include "Canvas.h"
#include "InkMemo.h"

// Room for what a pen batch learns of its ink, kept by whoever draws batch after batch so that
// the memo's tables are allocated once: every batch starts it empty, so nothing it learnt outlives
// the batch that learnt it. One batch at a time may use it.
class TPenMemory {
public:
  TPenMemory() = default;
  TPenMemory(const TPenMemory&) = delete;
  TPenMemory& operator=(const TPenMemory&) = delete;

private:
  friend class TPenBatch;
  TInkMemo memo_;
  bool inUse_ = false;
};

// A batch of lines drawn with one canvas's pen that skip the pixels the batch has already inked in
// the pen's colour (which pays for pens of 16 pixels and more). While it lives its lines are the
// only writes its canvas's bitmap takes: a TPixelWriter, a blit, new storage or a line drawn
// outside the batch raises EBitmapBusy, so what it remembers stays true. Keep it for one run of
// lines, such as one frame's tendrils.
class TPenBatch {
public:
  // Opens a batch on `canvas` whose memo, in `memory`, knows nothing yet; raises EBitmapBusy when
  // another batch draws on the canvas's bitmap or uses `memory`.
  TPenBatch(TCanvas& canvas, TPenMemory& memory);
  ~TPenBatch();
  TPenBatch(const TPenBatch&) = delete;
  TPenBatch& operator=(const TPenBatch&) = delete;

  // The same pixels and pen position as the canvas's LineTo, skipping what the batch knows.
  void LineTo(std::int32_t x, std::int32_t y);
  // The same pixels and pen position as the canvas's Polyline, skipping what the batch knows.
  void Polyline(std::span<const TPoint> points);
  // The canvas whose pen (width, colour, position) the batch's lines use; its own LineTo and
  // Polyline are refused while the batch lives.
  TCanvas& Canvas() const { return canvas_; }

private:
  TCanvas& canvas_;
  TPenMemory& memory_;
};
