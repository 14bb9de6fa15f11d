// The time of one frame at a darkness level, as the program makes it: SceneTick on the program's
// main window over the headless backend and the loop's present of the window, from the benchmarks'
// fixed seed and the bundled sprite. The same source is built natively
// (build/bench/porumina-frame-time) and for the web (build-web/bench/), so tools/web-bench.sh times
// both the same way.
//
//   porumina-frame-time [LEVEL [FRAMES]]      (from the folder that holds dat/fiwa.bmp)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchScene.h"
#include "DarkLevel.h"

int main(int argc, char** argv) {
  const std::int32_t level = argc > 1 ? std::stoi(argv[1]) : kMaxLevel;
  const int frames = argc > 2 ? std::stoi(argv[2]) : 200;
  // Frames drawn before the timed ones, which have met every shape of line already.
  constexpr int kWarmUp = 20;
  if (level < kMinLevel || level > kMaxLevel || frames < 1) {
    std::fprintf(stderr, "usage: porumina-frame-time [LEVEL (%d to %d) [FRAMES]]\n", kMinLevel,
                 kMaxLevel);
    return 2;
  }
  OpenBenchScene();
  UseFixedSeed();
  std::vector<double> times;
  for (int f = 0; f < kWarmUp + frames; ++f) {
    DarkLevel = level;
    const auto start = std::chrono::steady_clock::now();
    RunFrame();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (f >= kWarmUp)
      times.push_back(took.count());
  }
  CloseBenchScene();
  double total = 0;
  for (const double t : times)
    total += t;
  std::sort(times.begin(), times.end());
  std::printf("frame time at level %d: mean %.3f ms, median %.3f ms over %d frames\n", level,
              total / frames, times[times.size() / 2], frames);
  return 0;
}
