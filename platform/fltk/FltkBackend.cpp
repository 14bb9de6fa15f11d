// FLTK 1.3 over X11: the display connection, the windows and message boxes made through the
// files beside this one, and the clocks. Single-threaded: everything runs on the thread that pumps.
#include "FltkBackend.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>
#include <X11/Xresource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "Errors.h"
#include "FltkMessageBox.h"
#include "FltkWindow.h"
#include "FontSetup.h"
#include "Translate.h"

namespace {

// WM_CLASS instance name of every window; FLTK makes the class "Porumina" from it, the name the
// desktop entry's StartupWMClass gives so that docks tie the window to its launcher.
constexpr const char* kWindowClass = "porumina";

// The X resource Xft.dpi, which desktops set to their font resolution (96 at scale 1), as text;
// the settings reader reads it.
std::optional<std::string> ReadXftDpi() {
  const char* resources = XResourceManagerString(fl_display);
  if (resources == nullptr)
    return std::nullopt;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources);
  if (database == nullptr)
    return std::nullopt;
  std::optional<std::string> dpi;
  char* type = nullptr;
  XrmValue value{};
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) != 0 && value.addr != nullptr) {
    std::string text(value.addr, value.size);
    text.resize(std::min(text.find('\0'), text.size()));
    dpi = std::move(text);
  }
  XrmDestroyDatabase(database);
  return dpi;
}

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

  TSize WorkArea() override {
    int x = 0, y = 0, w = 0, h = 0;
    Fl::screen_work_area(x, y, w, h, 0);
    return TSize{w, h};
  }

  TFrameExtents FrameExtents() override { return windows_.FrameExtents(); }

  // X keeps the desktop's scale as the font resolution Xft.dpi.
  TSystemSettings SystemSettings() override {
    TSystemSettings system;
    system.FontDpi = ReadXftDpi();
    return system;
  }

  std::unique_ptr<TNativeWindow> CreateWindow(const TNativeWindowOptions& options,
                                              TPresenter& presenter) override {
    return CreateFltkWindow(options, presenter, windows_);
  }

  void PumpEvents() override {
    Fl::check();
    windows_.SettlePlacements();
  }

  void WaitEvents() override {
    if (EventQueue().HasPending())
      Fl::check();
    else
      Fl::wait(0.1);
    windows_.SettlePlacements();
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
    const std::chrono::duration<double> left = deadline - steady_clock::now().time_since_epoch();
    // Messages are posted on this thread only, so a pending one cannot arrive during the wait.
    if (left.count() <= 0.0 || EventQueue().HasPending())
      Fl::check();
    else
      Fl::wait(left.count());
    windows_.SettlePlacements();
  }

  void ShowMessageBox(const TMessageBoxOptions& box) override {
    RunMessageBox(box.Text, box.Caption, box.Icon, FltkWindowOf(box.Owner), box.Scale);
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

private:
  TFltkWindowList windows_;
};

} // namespace

std::unique_ptr<TBackend> CreateFltkBackend() {
  if (fl_display == nullptr) {
    // FLTK's own opening exits the process when it fails; open it here so the caller can report.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
      const char* name = std::getenv("DISPLAY");
      throw EPlatformError(name != nullptr && *name != '\0'
                               ? TrFormat("cannot connect to the display (DISPLAY=%1$s)", name)
                               : std::string(Tr("cannot connect to the display (DISPLAY is not "
                                                "set)")));
    }
    fl_open_display(display);
    // FLTK drops a close request for any window but the modal one while a box is up; the player
    // asked to close, so the request becomes our message before FLTK can drop it, and takes
    // effect once the box has let the program go on.
    Fl::event_dispatch([](int event, Fl_Window* window) {
      if (event == FL_CLOSE && PostCloseRequest(window))
        return 1;
      return Fl::handle_(event, window);
    });
    InstallJapaneseFont();
    Fl_Window::default_xclass(kWindowClass);
  }
  return std::make_unique<TFltkBackend>();
}
