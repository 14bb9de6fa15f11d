// Whole frames as the program runs them (the frame task, then the loop presenting the window), with
// the bundled and the dense sprite, and the same frames with the tendrils drawn by a peer instead.
//
// Every benchmark times one frame per iteration, so "Time" is the time of one frame;
// items_per_second counts frames per second where that helps reading the JSON.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "AggPeer.h"
#include "AllocationCount.h"
#include "BenchScene.h"
#include "CairoPeer.h"
#include "DenseSprite.h"
#include "FrameRecording.h"
#include "UnitBmp.h"
#include "UnitCommon.h"
#include "UnitForm.h"
#include "VelkPaintBox.h"

namespace {

// The levels every frame benchmark runs at, in milliseconds per frame.
void FrameLevels(benchmark::internal::Benchmark* benchmark) {
  for (std::int32_t level : {kMinLevel, 50, 100, 200, kMaxLevel})
    benchmark->Arg(level);
  benchmark->Unit(benchmark::kMillisecond);
}

void SceneTickAtLevel(benchmark::State& state, std::int32_t level) {
  UseFixedSeed();
  for (auto _ : state) {
    DarkLevel = level;
    RunFrame();
  }
  // The frames after the timed ones, which have met every shape of line already.
  constexpr int kCountedFrames = 5;
  const std::size_t before = AllocationCount();
  for (int f = 0; f < kCountedFrames; ++f) {
    DarkLevel = level;
    RunFrame();
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(AllocationCount() - before) / kCountedFrames;
  DarkLevel = level;
  state.counters["roots"] = static_cast<double>(Roots.size());
  state.SetItemsProcessed(state.iterations());
}

void BM_SceneTick(benchmark::State& state) {
  UseBundledSprite();
  SceneTickAtLevel(state, static_cast<std::int32_t>(state.range(0)));
}
BENCHMARK(BM_SceneTick)->Apply(FrameLevels);

void BM_SceneTickDense(benchmark::State& state) {
  UseDenseSprite();
  SceneTickAtLevel(state, static_cast<std::int32_t>(state.range(0)));
  UseBundledSprite();
}
BENCHMARK(BM_SceneTickDense)->Arg(kMaxLevel)->Unit(benchmark::kMillisecond);

// The same frames as BM_SceneTick/N with the tendrils drawn by a peer instead, one path per
// tendril: fill, sprite and copy to the window by our code, the recorded segments of the frame
// onto a white picture of the peer's.
template <typename TPeer> void SceneTickPeer(benchmark::State& state, TPeer& peer) {
  UseBundledSprite();
  const auto level = static_cast<std::int32_t>(state.range(0));
  const std::vector<TFrameSegments>& frames = RecordedFrames(level);
  std::size_t frame = 0;
  for (auto _ : state) {
    BackBuffer->Fill(PixelWhite);
    Sprite->DrawOn(*BackBuffer, kSpriteLeft, kSpriteTop);
    peer.Whiten();
    peer.Draw(frames[frame]);
    CopyToPaintBox(*BackBuffer, *FormMain->PntMain);
    PresentFrame();
    frame = (frame + 1) % frames.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SceneTickCairo(benchmark::State& state) {
  TCairoPicture cairo(TPeerCalls::PerTendril);
  SceneTickPeer(state, cairo);
}
BENCHMARK(BM_SceneTickCairo)->Apply(FrameLevels);

void BM_SceneTickAgg(benchmark::State& state) {
  TAggPicture agg;
  SceneTickPeer(state, agg);
}
BENCHMARK(BM_SceneTickAgg)->Apply(FrameLevels);

} // namespace
