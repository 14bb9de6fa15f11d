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
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "DisplayScale.h"
#include "Errors.h"
#include "FltkMessageBox.h"
#include "FltkWindow.h"
#include "FontSetup.h"
#include "Translate.h"

namespace {

// WM_CLASS instance name of every window; FLTK makes the class "Porumina" from it, the name the
// desktop entry's StartupWMClass gives so that docks tie the window to its launcher.
constexpr const char* kWindowClass = "porumina";

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr)
    return std::nullopt;
  return std::string(value);
}

// The X resource Xft.dpi, which desktops set to their font resolution (96 at scale 1).
std::optional<double> ReadXftDpi() {
  const char* resources = XResourceManagerString(fl_display);
  if (resources == nullptr)
    return std::nullopt;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources);
  if (database == nullptr)
    return std::nullopt;
  std::optional<double> dpi;
  char* type = nullptr;
  XrmValue value{};
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) != 0 && value.addr != nullptr) {
    char* end = nullptr;
    const double read = std::strtod(value.addr, &end);
    if (end != value.addr)
      dpi = read;
  }
  XrmDestroyDatabase(database);
  return dpi;
}

class TFltkBackend final : public TBackend {
public:
  TFltkBackend()
      : poruminaScale_(Environment("PORUMINA_SCALE")), gdkScale_(Environment("GDK_SCALE")),
        xftDpi_(ReadXftDpi()) {}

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

  std::int32_t WindowScale(std::int32_t clientWidth, std::int32_t clientHeight) override {
    // Chosen once per size: the frame becomes known later and must not change a placed window.
    const auto known = chosen_.find({clientWidth, clientHeight});
    if (known != chosen_.end())
      return known->second;
    TScaleSources sources;
    sources.PoruminaScale = poruminaScale_;
    sources.GdkScale = gdkScale_;
    sources.XftDpi = xftDpi_;
    int x = 0, y = 0;
    Fl::screen_work_area(x, y, sources.WorkWidth, sources.WorkHeight, 0);
    sources.ClientWidth = clientWidth;
    sources.ClientHeight = clientHeight;
    const TFrameExtents frame = CurrentFrameExtents();
    sources.FrameWidth = frame.Left + frame.Right;
    sources.FrameHeight = frame.Top + frame.Bottom;
    const TScaleChoice choice = ChooseDisplayScale(sources);
    if (!choice.Warning.empty() && !warned_) {
      warned_ = true;
      std::fprintf(stderr, "%s\n", choice.Warning.c_str());
    }
    chosen_.emplace(std::make_pair(clientWidth, clientHeight), choice.Scale);
    return choice.Scale;
  }

  std::unique_ptr<TNativeWindow> CreateWindow(const TNativeWindowOptions& options) override {
    return CreateFltkWindow(options, WindowScale(options.ClientWidth, options.ClientHeight));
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
    Fl_Window* owner = MessageBoxOwner();
    // A box with no window of ours to belong to takes the desktop's own scale.
    const std::int32_t scale = owner != nullptr ? ScaleOf(owner) : WindowScale(0, 0);
    RunMessageBox(text, caption, icon, owner, scale);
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
  std::optional<std::string> poruminaScale_, gdkScale_;
  std::optional<double> xftDpi_;
  std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> chosen_; // by client size
  bool warned_ = false;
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
