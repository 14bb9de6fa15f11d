// The tendril lines alone: the recorded segments of 20 frames at level 300 drawn by our canvas
// and by the peers, one frame per iteration onto a white picture, and how far their pixels
// differ from ours.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "AggPeer.h"
#include "BenchScene.h"
#include "CairoPeer.h"
#include "DarkLevel.h"
#include "FrameRecording.h"
#include "OurPicture.h"
#include "UnitBmp.h"

namespace {

std::size_t SegmentsPerFrame(const std::vector<TFrameSegments>& frames) {
  std::size_t segments = 0;
  for (const TFrameSegments& f : frames)
    segments += f.size();
  return segments / frames.size();
}

template <typename TPicture> void TendrilLines(benchmark::State& state, TPicture& picture) {
  UseBundledSprite();
  const std::vector<TFrameSegments>& frames = RecordedFrames(kMaxLevel);
  if constexpr (requires { picture.Prepare(frames); })
    picture.Prepare(frames);
  std::size_t frame = 0;
  for (auto _ : state) {
    picture.Whiten();
    picture.Draw(frames[frame]);
    benchmark::ClobberMemory();
    frame = (frame + 1) % frames.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["segments_per_frame"] = static_cast<double>(SegmentsPerFrame(frames));
}

void BM_TendrilLinesOurs(benchmark::State& state) {
  TOurPicture ours(TOurCalls::PerTendril);
  TendrilLines(state, ours);
}
BENCHMARK(BM_TendrilLinesOurs)->Name("BM_TendrilLines/ours")->Unit(benchmark::kMillisecond);

void BM_TendrilLinesOursPerSegment(benchmark::State& state) {
  TOurPicture ours(TOurCalls::PerSegment);
  TendrilLines(state, ours);
}
BENCHMARK(BM_TendrilLinesOursPerSegment)
    ->Name("BM_TendrilLines/ours_per_segment")
    ->Unit(benchmark::kMillisecond);

// The floor of our calls: each recorded frame drawn again onto its own ink in the same pen batch
// (one polyline per tendril), so the pen knows every pixel and skips every line; only the second
// drawing is timed.
void BM_TendrilLinesOnOwnInk(benchmark::State& state) {
  UseBundledSprite();
  const std::vector<TFrameSegments>& frames = RecordedFrames(kMaxLevel);
  TOurPicture ours(TOurCalls::PerTendril);
  ours.Prepare(frames);
  std::size_t frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ours.Whiten();
    TPenBatch batch = ours.Batch();
    ours.Draw(frames[frame], batch);
    state.ResumeTiming();
    ours.Draw(frames[frame], batch);
    benchmark::ClobberMemory();
    frame = (frame + 1) % frames.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TendrilLinesOnOwnInk)
    ->Name("BM_TendrilLines/ours_on_own_ink")
    ->Unit(benchmark::kMillisecond);

void BM_TendrilLinesCairo(benchmark::State& state) {
  TCairoPicture cairo(TPeerCalls::PerSegment);
  TendrilLines(state, cairo);
}
BENCHMARK(BM_TendrilLinesCairo)->Name("BM_TendrilLines/cairo")->Unit(benchmark::kMillisecond);

void BM_TendrilLinesCairoPerTendril(benchmark::State& state) {
  TCairoPicture cairo(TPeerCalls::PerTendril);
  TendrilLines(state, cairo);
}
BENCHMARK(BM_TendrilLinesCairoPerTendril)
    ->Name("BM_TendrilLines/cairo_per_tendril")
    ->Unit(benchmark::kMillisecond);

void BM_TendrilLinesAggPerTendril(benchmark::State& state) {
  TAggPicture agg;
  TendrilLines(state, agg);
}
BENCHMARK(BM_TendrilLinesAggPerTendril)
    ->Name("BM_TendrilLines/agg_per_tendril")
    ->Unit(benchmark::kMillisecond);

// Not a timing: how far the peers' pixels differ from ours on the recorded frames at level N,
// per frame, and how much of the scene a frame blackens. Run once; the time is of the counting.
void BM_PeerPixels(benchmark::State& state) {
  UseBundledSprite();
  const std::vector<TFrameSegments>& frames =
      RecordedFrames(static_cast<std::int32_t>(state.range(0)));
  TOurPicture ours;
  TCairoPicture cairo(TPeerCalls::PerTendril);
  TCairoPicture cairoSegments(TPeerCalls::PerSegment);
  TAggPicture agg;
  std::int64_t fromCairo = 0, fromCairoSegments = 0, fromAgg = 0, black = 0;
  for (auto _ : state) {
    fromCairo = fromCairoSegments = fromAgg = black = 0;
    for (const TFrameSegments& f : frames) {
      ours.Whiten();
      ours.Draw(f);
      cairo.Whiten();
      cairo.Draw(f);
      cairoSegments.Whiten();
      cairoSegments.Draw(f);
      agg.Whiten();
      agg.Draw(f);
      for (std::int32_t y = 0; y < kSceneHeight; ++y)
        for (std::int32_t x = 0; x < kSceneWidth; ++x) {
          const bool inked = ours.Black(x, y);
          fromCairo += inked != cairo.Black(x, y) ? 1 : 0;
          fromCairoSegments += inked != cairoSegments.Black(x, y) ? 1 : 0;
          fromAgg += inked != agg.Black(x, y) ? 1 : 0;
          black += inked ? 1 : 0;
        }
    }
  }
  const auto count = static_cast<double>(frames.size());
  state.counters["segments_per_frame"] = static_cast<double>(SegmentsPerFrame(frames));
  state.counters["differing_from_cairo_per_tendril"] = static_cast<double>(fromCairo) / count;
  state.counters["differing_from_cairo_per_segment"] =
      static_cast<double>(fromCairoSegments) / count;
  state.counters["differing_from_agg_per_tendril"] = static_cast<double>(fromAgg) / count;
  state.counters["black_fraction"] =
      static_cast<double>(black) / (count * kSceneWidth * kSceneHeight);
}
BENCHMARK(BM_PeerPixels)
    ->Arg(kMinLevel)
    ->Arg(100)
    ->Arg(kMaxLevel)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
