// Soak run: the whole program, headless, for many frames at the top darkness level with clicks,
// reporting resident memory along the way. Leaks are LeakSanitizer's job in the sanitizer build.
//
//   soak [FRAMES] [SOURCE_DIR]
//
// FRAMES defaults to 100000. The sprite is read from SOURCE_DIR/dat (default: the source tree
// this was built from); nothing is written.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Application.h"
#include "HeadlessBackend.h"
#include "ProgramBody.h"
#include "Translate.h"
#include "UnitBmp.h"
#include "UnitCommon.h"
#include "UnitForm.h"

namespace {

constexpr std::int32_t kTopLevel = kMaxLevel;
// One frame per pass of the loop: the frame task runs once more than its interval has passed.
constexpr std::uint32_t kMillisecondsPerPass = kFrameInterval + 1;
// Memory is first sampled once start-up and the first frames have settled.
constexpr long kWarmUpFrames = 1000;

// Resident memory of this process in kB, from /proc/self/status; -1 when unreadable.
long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

struct TSoakReport {
  long frames = 0;
  long clicks = 0;
  long darkFrames = 0; // frames after which a click would have ended the program
  long rssBeforeStart = 0;
  long rssAfterWarmUp = 0;
  long rssAtLastFrame = 0;
  long rssPeak = 0;
  int exitCode = 0;
};

TSoakReport Soak(long wantedFrames) {
  TSoakReport report;
  report.rssBeforeStart = ResidentKilobytes();
  int presentsBeforeLoop = -1;
  long pass = 0;
  long pumps = 0;
  THeadlessBackend* backend = nullptr;
  const auto onPump = [&] {
    const HWND handle = FormMain->Handle();
    const THeadlessWindowState* window = backend->Window(handle);
    // Every frame presents the scene once; showing the window did so too.
    if (presentsBeforeLoop < 0)
      presentsBeforeLoop = window->PresentCount;
    report.frames = window->PresentCount - presentsBeforeLoop;
    if (report.frames == kWarmUpFrames)
      report.rssAfterWarmUp = ResidentKilobytes();
    if (report.frames % 1000 == 0) {
      const long rss = ResidentKilobytes();
      report.rssPeak = std::max(report.rssPeak, rss);
    }
    // Two passes per frame at most; more means frames stopped coming, so stop rather than spin.
    if (report.frames >= wantedFrames || ++pumps > 2 * wantedFrames + 100) {
      report.rssAtLastFrame = ResidentKilobytes();
      EventQueue().Post(handle, TCloseMessage{});
      return;
    }
    DarkLevel = kTopLevel; // the frames let it sink; the soak holds it at the top
    backend->Clock += kMillisecondsPerPass;
    // A click on an all-black scene ends the program; the soak runs on instead.
    if (report.frames > 0 && IsWorldDark()) {
      ++report.darkFrames;
      return;
    }
    ++pass;
    const TMouseDownMessage presses[] = {
        {TMouseButton::mbLeft, TShiftFlag::ssLeft},
        {TMouseButton::mbRight, TShiftFlag::ssRight},
        {TMouseButton::mbMiddle, TShiftFlag::ssMiddle},
        {TMouseButton::mbLeft, TShiftState(TShiftFlag::ssLeft) | TShiftFlag::ssDouble}};
    TMouseDownMessage press = presses[pass % 4];
    press.X = static_cast<std::int32_t>(pass * 37 % kSceneWidth);
    press.Y = static_cast<std::int32_t>(pass * 53 % kSceneHeight);
    EventQueue().Post(handle, press);
    ++report.clicks;
  };
  report.exitCode = RunProgram(
      [&] {
        auto made = std::make_unique<THeadlessBackend>();
        backend = made.get();
        backend->OnPump = onPump;
        return made;
      },
      ProgramBody);
  return report;
}

} // namespace

int main(int argc, char** argv) {
  InitTranslation();
  const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
  const std::filesystem::path source = argc > 2 ? argv[2] : PORUMINA_SOURCE_DIR;
  if (frames <= 0) {
    std::fputs(Tr("usage: soak [FRAMES] [SOURCE_DIR]\n"), stderr);
    return 2;
  }
  std::error_code failed;
  std::filesystem::current_path(source, failed);
  if (failed) {
    std::fputs(TrFormat("soak: cannot enter the folder %1$s: %2$s\n", source.string(),
                        failed.message())
                   .c_str(),
               stderr);
    return 2;
  }

  const TSoakReport report = Soak(frames);
  std::fputs(TrFormat("frames:     %1$s at level %2$s\n", report.frames, kTopLevel).c_str(),
             stdout);
  std::fputs(TrFormat("clicks:     %1$s (withheld on %2$s all-black frames)\n", report.clicks,
                      report.darkFrames)
                 .c_str(),
             stdout);
  std::fputs(TrFormat("VmRSS kB:   before start-up %1$s, after %2$s frames %3$s, at the last "
                      "frame %4$s, peak %5$s\n",
                      report.rssBeforeStart, kWarmUpFrames, report.rssAfterWarmUp,
                      report.rssAtLastFrame, report.rssPeak)
                 .c_str(),
             stdout);
  if (report.frames > kWarmUpFrames) {
    const long growth = report.rssAtLastFrame - report.rssAfterWarmUp;
    std::string signedGrowth(growth >= 0 ? "+" : "");
    signedGrowth += std::to_string(growth);
    std::fputs(TrFormat("growth:     %1$s kB after warm-up\n", signedGrowth).c_str(), stdout);
  }
  std::fputs(TrFormat("exit code:  %1$s\n", report.exitCode).c_str(), stdout);
  const bool complete = report.frames >= frames && report.exitCode == 0;
  if (!complete)
    std::fputs(Tr("soak: the program ended early\n"), stdout);
  return complete ? 0 : 1;
}
