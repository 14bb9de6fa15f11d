// Frame-time benchmarks: the real scene code on the headless platform, fixed seeds, and cairo
// and AGG stroking the very same tendril segments as the yardsticks for our line rasteriser.
// The benchmarks themselves are registered by bench_frames.cpp, bench_lines.cpp and
// bench_frame_parts.cpp, in that order.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "BenchScene.h"
#include "FrameRecording.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  // The sprite is opened relative to the working directory, as the program does.
  std::filesystem::current_path(PORUMINA_SOURCE_DIR);
  OpenBenchScene();
  if (!RecordingMatchesTheScene()) {
    std::fprintf(stderr, "porumina-bench: recorded segments do not reproduce SceneTick\n");
    CloseBenchScene();
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CloseBenchScene();
  return 0;
}
