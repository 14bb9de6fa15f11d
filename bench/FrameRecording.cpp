// The recording follows the scene's own draws exactly: the game's walk with a sink that notes
// the lines down, and the frame's decay draw, so the next frame starts where the scene's would.
#include "FrameRecording.h"

#include <cstring>
#include <map>

#include "BenchScene.h"
#include "PenBatch.h"
#include "UnitBmp.h"
#include "UnitCommon.h"

namespace {

constexpr std::int32_t kRecordedFrames = 20;

// Notes down the walk's lines instead of drawing them.
class TSegmentRecorder final : public TTendrilSink {
public:
  explicit TSegmentRecorder(TFrameSegments& segments) : segments_(segments) {}
  void BeginTendril(std::int32_t width) override { width_ = width; }
  void Segment(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) override {
    segments_.push_back(TSegment{width_, x0, y0, x1, y1});
  }

private:
  TFrameSegments& segments_;
  std::int32_t width_ = 0;
};

// The tendrils of one frame at the current level, drawn nowhere but noted down by the game's own
// walk, and the frame's decay draw, with the level kept where it was.
TFrameSegments RecordFrame() {
  TFrameSegments segments;
  TSegmentRecorder recorder(segments);
  WalkAllTendrils(recorder);
  const std::int32_t level = DarkLevel;
  SinkLevel();
  DarkLevel = level;
  return segments;
}

} // namespace

const std::vector<TFrameSegments>& RecordedFrames(std::int32_t level) {
  static std::map<std::int32_t, std::vector<TFrameSegments>> recorded;
  auto [entry, made] = recorded.try_emplace(level);
  if (made) {
    UseFixedSeed();
    DarkLevel = level;
    for (std::int32_t f = 0; f < kRecordedFrames; ++f)
      entry->second.push_back(RecordFrame());
  }
  return entry->second;
}

void DrawOurs(TPenBatch& batch, const TFrameSegments& segments) {
  TCanvas& canvas = batch.Canvas();
  for (const TSegment& s : segments) {
    canvas.Pen.Width = s.Width;
    canvas.MoveTo(s.X0, s.Y0);
    batch.LineTo(s.X1, s.Y1);
  }
}

bool RecordingMatchesTheScene() {
  UseBundledSprite();
  UseFixedSeed();
  DarkLevel = kMaxLevel;
  const TFrameSegments segments = RecordFrame();
  UseFixedSeed();
  DarkLevel = kMaxLevel;
  SceneTick();
  TVelkBitmap replay;
  replay.Allocate(kSceneWidth, kSceneHeight, PixelWhite);
  Sprite->DrawOn(replay, kSpriteLeft, kSpriteTop);
  replay.Canvas().Pen.Color = clBlack;
  TPenMemory memory;
  {
    TPenBatch batch(replay.Canvas(), memory);
    DrawOurs(batch, segments);
  }
  for (std::int32_t y = 0; y < kSceneHeight; ++y)
    if (std::memcmp(replay.ScanLine(y), BackBuffer->ScanLine(y),
                    static_cast<std::size_t>(replay.BytesPerLine())) != 0)
      return false;
  return !segments.empty();
}
