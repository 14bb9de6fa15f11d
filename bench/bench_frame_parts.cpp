// Parts of a frame beside the drawing: the end test's black scan, turning the scene into the
// window's picture, and the copy onto the window.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BenchScene.h"
#include "HeadlessBackend.h"
#include "UnitBmp.h"
#include "UnitCommon.h"
#include "UnitForm.h"
#include "VelkPaintBox.h"

namespace {

void BM_IsWorldDarkBlack(benchmark::State& state) {
  UseBundledSprite();
  BackBuffer->Fill(PixelBlack);
  for (auto _ : state)
    benchmark::DoNotOptimize(IsWorldDark());
}
BENCHMARK(BM_IsWorldDarkBlack)->Name("BM_IsWorldDark/black");

// A frame at the starting level: the scan stops at its first pixel that is not black.
// (At level 300 one frame of the bundled sprite already covers the scene: that is the black case.)
void BM_IsWorldDarkFrame(benchmark::State& state) {
  UseBundledSprite();
  UseFixedSeed();
  DarkLevel = kMinLevel;
  SceneTick();
  for (auto _ : state)
    benchmark::DoNotOptimize(IsWorldDark());
}
BENCHMARK(BM_IsWorldDarkFrame)->Name("BM_IsWorldDark/frame");

// The floor for the black scan: comparing a whole 24-bit scene with zeros.
void BM_Memcmp300K(benchmark::State& state) {
  constexpr std::size_t kBytes = std::size_t{kSceneWidth} * kSceneHeight * 3;
  std::vector<std::uint8_t> scene(kBytes, 0), zeros(kBytes, 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.data());
    benchmark::DoNotOptimize(std::memcmp(scene.data(), zeros.data(), kBytes));
  }
}
BENCHMARK(BM_Memcmp300K);

// Turning the scene's blue-green-red rows into the red-green-blue image the window shows, as the
// window's Present does: one byte at a time, and word-wide as it is done now.
void PresentConversion(benchmark::State& state, bool wordWide) {
  UseBundledSprite();
  UseFixedSeed();
  DarkLevel = 100;
  SceneTick();
  const TBitmap& scene = *BackBuffer;
  const auto pixels = static_cast<std::size_t>(scene.Width()) * scene.Height();
  std::vector<std::uint8_t> rgb(pixels * 3);
  const std::uint8_t* in = scene.ScanLine(0);
  for (auto _ : state) {
    if (wordWide) {
      CopyBgrAsRgb(in, rgb.data(), pixels);
    } else {
      for (std::size_t at = 0; at < pixels * 3; at += 3) {
        rgb[at] = in[at + 2];
        rgb[at + 1] = in[at + 1];
        rgb[at + 2] = in[at];
      }
    }
    benchmark::DoNotOptimize(rgb.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(PresentConversion, bytewise, false)
    ->Name("BM_PresentConversion/bytewise")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PresentConversion, wordwide, true)
    ->Name("BM_PresentConversion/wordwide")
    ->Unit(benchmark::kMicrosecond);

// One frame blitted to the paint box and presented in a window of the scale given as the
// argument: the headless window enlarges it with the same code as the real one.
void BM_CopyToWindow(benchmark::State& state) {
  UseBundledSprite();
  UseFixedSeed();
  DarkLevel = kMaxLevel;
  SceneTick();
  auto& backend = dynamic_cast<THeadlessBackend&>(CurrentBackend());
  const auto scale = static_cast<std::int32_t>(state.range(0));
  const HWND window = FormMain->Handle();
  backend.ResizeWindow(window, FormMain->ClientWidth() * scale, FormMain->ClientHeight() * scale);
  for (auto _ : state) {
    CopyToPaintBox(*BackBuffer, *FormMain->PntMain);
    PresentFrame();
  }
  if (backend.Window(window)->Presenter->ShownScale() != scale)
    state.SkipWithError("the window did not enlarge the frame");
  backend.ResizeWindow(window, FormMain->ClientWidth(), FormMain->ClientHeight());
}
BENCHMARK(BM_CopyToWindow)->ArgName("N")->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

} // namespace
