// The polylines of a recorded frame are kept per frame, so that a timed draw only draws.
#include "OurPicture.h"

#include <span>

#include "FrameRecording.h"
#include "UnitBmp.h"

TOurPicture::TOurPicture(TOurCalls calls) : calls_(calls) {
  bitmap_.SetWidth(kSceneWidth);
  bitmap_.SetHeight(kSceneHeight);
  bitmap_.Canvas().Pen.Color = clBlack;
}

void TOurPicture::Whiten() {
  TPixelWriter(bitmap_).Fill(TRect{0, 0, kSceneWidth, kSceneHeight}, clWhite);
}

// Gathering is keyed by the frame's address, so a later Draw of the same vector finds its
// polylines already made and only draws.
void TOurPicture::Prepare(const std::vector<TFrameSegments>& frames) {
  for (const TFrameSegments& segments : frames)
    PolylinesOf(segments);
}

// The batch opened here lives only for this call, so the frame's pen work ends when Draw returns.
void TOurPicture::Draw(const TFrameSegments& segments) {
  TPenBatch batch = Batch();
  Draw(segments, batch);
}

void TOurPicture::Draw(const TFrameSegments& segments, TPenBatch& batch) {
  if (calls_ == TOurCalls::PerSegment) {
    DrawOurs(batch, segments);
    return;
  }
  const TFramePolylines& frame = PolylinesOf(segments);
  for (const TPolyline& line : frame.Lines) {
    batch.Canvas().Pen.Width = line.Width;
    // Each tendril is one polyline over its own run of the shared point list.
    batch.Polyline(std::span(frame.Points).subspan(line.First, line.Count));
  }
}

bool TOurPicture::Black(std::int32_t x, std::int32_t y) {
  return bitmap_.Canvas().Pixel(x, y) == clBlack;
}

const TOurPicture::TFramePolylines& TOurPicture::PolylinesOf(const TFrameSegments& segments) {
  auto [entry, made] = polylines_.try_emplace(&segments);
  TFramePolylines& frame = entry->second;
  if (made)
    ForEachTendril(segments, [&](const TSegment* tendril, std::size_t count) {
      // A tendril of count segments has count + 1 points: its start, then each segment's end; e.g.
      // tendrils of 3 and then 2 segments give First 0, Count 4 and First 4, Count 3.
      frame.Lines.push_back(TPolyline{tendril->Width, frame.Points.size(), count + 1});
      frame.Points.push_back(TPoint{tendril->X0, tendril->Y0});
      for (std::size_t i = 0; i < count; ++i)
        frame.Points.push_back(TPoint{tendril[i].X1, tendril[i].Y1});
    });
  return frame;
}
