// FLTK 1.3 over X11: the display connection, the windows and message boxes made through the
// files beside this one, and the clocks. Single-threaded: everything runs on the thread that pumps.
#include "FltkBackend.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "Errors.h"
#include "FltkMessageBox.h"
#include "FltkWindow.h"
#include "FontSetup.h"

namespace {

// WM_CLASS instance name of every window; FLTK makes the class "Porumina" from it, the name the
// desktop entry's StartupWMClass gives so that docks tie the window to its launcher.
constexpr const char* kWindowClass = "porumina";

class TFltkBackend final : public TBackend {
public:
  std::int32_t ScreenWidth() override {
    int x = 0, y = 0, w = 0, h = 0;
    Fl::screen_xywh(x, y, w, h, 0);
    return w;
  }

  std::int32_t ScreenHeight() override {
    int x = 0, y = 0, w = 0, h = 0;
    Fl::screen_xywh(x, y, w, h, 0);
    return h;
  }

  TFrameExtents FrameExtents() override { return CurrentFrameExtents(); }

  std::unique_ptr<TNativeWindow> CreateWindow(const TNativeWindowOptions& options) override {
    return CreateFltkWindow(options);
  }

  void PumpEvents() override {
    Fl::check();
    SettlePlacements();
  }

  void WaitEvents() override {
    if (EventQueue().HasPending())
      Fl::check();
    else
      Fl::wait(0.1);
    SettlePlacements();
  }

  void WaitEventsFor(std::uint32_t milliseconds) override {
    // The bound ends when ClockMilliseconds has moved on by `milliseconds` from its reading now,
    // on the millisecond's edge: a task due at that reading then runs when the busy loop would
    // run it, and the frame just presented, which goes out to the server first, delays nothing.
    // steady_clock is CLOCK_MONOTONIC here, the clock that ClockMilliseconds reads.
    using std::chrono::steady_clock;
    const auto deadline =
        std::chrono::floor<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()) +
        std::chrono::milliseconds(milliseconds);
    Fl::flush();
    const std::chrono::duration<double> left =
        deadline - steady_clock::now().time_since_epoch();
    // Messages are posted on this thread only, so a pending one cannot arrive during the wait.
    if (left.count() <= 0.0 || EventQueue().HasPending())
      Fl::check();
    else
      Fl::wait(left.count());
    SettlePlacements();
  }

  void ShowMessageBox(const std::string& text, const std::string& caption, TBoxIcon icon) override {
    RunMessageBox(text, caption, icon, MessageBoxOwner());
  }

  std::uint32_t ClockMilliseconds() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
  }

  std::uint32_t TimeOfDayMilliseconds() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const auto seconds = static_cast<std::uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 +
                                                    std::min(local.tm_sec, 59));
    return seconds * 1000u + static_cast<std::uint32_t>(now.tv_nsec / 1000000);
  }

  void Beep() override { fl_beep(); }
};

} // namespace

std::unique_ptr<TBackend> CreateFltkBackend() {
  if (fl_display == nullptr) {
    // FLTK's own opening exits the process when it fails; open it here so the caller can report.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
      const char* name = std::getenv("DISPLAY");
      throw EPlatformError(std::string("ディスプレイに接続できません (DISPLAY=") +
                           (name != nullptr && *name != '\0' ? name : "未設定") + ")");
    }
    fl_open_display(display);
    InstallJapaneseFont();
    Fl_Window::default_xclass(kWindowClass);
  }
  return std::make_unique<TFltkBackend>();
}
