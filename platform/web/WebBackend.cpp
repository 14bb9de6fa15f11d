// The page as a window system. Everything runs on the browser's one thread: the program runs
// until it waits, and Asyncify suspends it there and resumes it when the page calls back.
#include "WebBackend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "DoubleClick.h"
#include "Errors.h"
#include "Messages.h"
#include "PageCalls.h"
#include "Presenter.h"
#include "Translate.h"
#include "WindowIcon.h"

namespace {

// A press on a canvas as the page's pointerdown event gave it.
struct TPagePress {
  HWND Handle = 0;
  double OffsetX = 0, OffsetY = 0;    // from the canvas's top-left corner, CSS pixels
  double BoxWidth = 0, BoxHeight = 0; // the canvas on the page, CSS pixels
  double TimeStamp = 0;               // milliseconds
  std::int32_t Button = 0, Buttons = 0;
  bool ShiftKey = false, AltKey = false, CtrlKey = false;
  std::string PointerType;
};

std::optional<TPagePress> TakePagePress() {
  TPagePress press;
  std::int32_t shiftKey = 0, altKey = 0, ctrlKey = 0;
  char pointerType[16] = {};
  if (porumina_page_take_press(&press.Handle, &press.OffsetX, &press.OffsetY, &press.BoxWidth,
                               &press.BoxHeight, &press.TimeStamp, &press.Button, &press.Buttons,
                               &shiftKey, &altKey, &ctrlKey, pointerType,
                               static_cast<std::int32_t>(sizeof pointerType)) == 0)
    return std::nullopt;
  press.ShiftKey = shiftKey != 0;
  press.AltKey = altKey != 0;
  press.CtrlKey = ctrlKey != 0;
  press.PointerType = pointerType;
  return press;
}

// The button a press is of: a mouse's left, middle or right one (the DOM numbers them 0, 1, 2);
// a finger or a pen is the left button. None for the mouse's other buttons (back, forward).
std::optional<TMouseButton> PressedButton(const TPagePress& press) {
  if (press.PointerType != "mouse")
    return TMouseButton::mbLeft;
  switch (press.Button) {
  case 0:
    return TMouseButton::mbLeft;
  case 1:
    return TMouseButton::mbMiddle;
  case 2:
    return TMouseButton::mbRight;
  default:
    return std::nullopt;
  }
}

// The modifiers and the buttons down, the pressed one included (the DOM's buttons bits: 1 left,
// 2 right, 4 middle).
TShiftState HeldShift(const TPagePress& press, TMouseButton pressed) {
  TShiftState shift;
  if (press.ShiftKey)
    shift = shift | TShiftFlag::ssShift;
  if (press.AltKey)
    shift = shift | TShiftFlag::ssAlt;
  if (press.CtrlKey)
    shift = shift | TShiftFlag::ssCtrl;
  if ((press.Buttons & 1) != 0 || pressed == TMouseButton::mbLeft)
    shift = shift | TShiftFlag::ssLeft;
  if ((press.Buttons & 2) != 0 || pressed == TMouseButton::mbRight)
    shift = shift | TShiftFlag::ssRight;
  if ((press.Buttons & 4) != 0 || pressed == TMouseButton::mbMiddle)
    shift = shift | TShiftFlag::ssMiddle;
  return shift;
}

// The canvas pixel under a place on the canvas: the canvas has `pixels` along a side that the
// page shows `cssSize` CSS pixels long.
std::int32_t CanvasPixel(double offset, double cssSize, std::int32_t pixels) {
  if (!(cssSize > 0.0) || !std::isfinite(offset))
    return 0;
  const double pixel = std::floor(offset * pixels / cssSize);
  return static_cast<std::int32_t>(std::clamp(pixel, -1.0, static_cast<double>(pixels)));
}

class TWebWindow;
// The backend's live windows, to map a press on a canvas back to its window's scene.
using TWebWindowList = std::vector<TWebWindow*>;

// A canvas that shows its presenter's picture: the canvas is the size the presenter asks for,
// one canvas pixel to a device pixel, so the presenter places the scene on it whole at the
// asked factor, and a press on it goes back through the presenter.
class TWebWindow final : public TNativeWindow {
public:
  TWebWindow(const TNativeWindowOptions& options, TPresenter& presenter, TWebWindowList& windows)
      : handle_(options.Handle), presenter_(presenter), windows_(windows) {
    porumina_page_create_window(handle_, options.Caption.c_str());
    AskSize();
    windows_.push_back(this);
  }

  ~TWebWindow() override {
    std::erase(windows_, this);
    porumina_page_destroy_window(handle_);
  }

  TWebWindow(const TWebWindow&) = delete;
  TWebWindow& operator=(const TWebWindow&) = delete;

  HWND Handle() const { return handle_; }

  // Posts a press of `button` on this window's canvas at the scene point under it.
  void PostPress(const TPagePress& press, TMouseButton button) {
    const TSize canvas = presenter_.WindowSize();
    const TScenePoint point =
        presenter_.SceneAt(CanvasPixel(press.OffsetX, press.BoxWidth, canvas.Width),
                           CanvasPixel(press.OffsetY, press.BoxHeight, canvas.Height));
    TMouseDownMessage message;
    message.Button = button;
    message.Shift = HeldShift(press, button);
    message.X = point.X;
    message.Y = point.Y;
    if (clicks_.IsDoubleClick(button, point.X, point.Y,
                              static_cast<std::uint32_t>(std::fmod(press.TimeStamp, 4294967296.0))))
      message.Shift = message.Shift | TShiftFlag::ssDouble;
    EventQueue().Post(handle_, message);
  }

  // The page grants whatever size is asked: the canvas is made that size.
  void AskSize() override {
    const TSize asked = presenter_.AskedSize();
    porumina_page_size_window(handle_, asked.Width, asked.Height);
    presenter_.SetWindowSize(asked.Width, asked.Height);
  }

  // The page centres the canvas: a place on the screen means nothing inside a page.
  void SetPosition(std::int32_t, std::int32_t) override {}

  // Shown as the page's icon in the browser's tab.
  void SetIcon(const TBitmap& picture, TColor transparent) override {
    const std::vector<std::uint8_t> rgba = WindowIconRgba(picture, transparent);
    if (!rgba.empty())
      porumina_page_set_icon(rgba.data(), kWindowIconSide);
  }

  void Show() override {
    shown_ = true;
    porumina_page_show_window(handle_);
  }

  bool OnScreen() override { return shown_; }

  // Puts the presenter's picture on the canvas at once; the browser shows it when the program
  // next gives it its turn. The canvas takes red, green, blue and alpha: white where the
  // picture leaves the canvas uncovered.
  void Redraw() override {
    const TSize size = presenter_.WindowSize();
    if (size.Width <= 0 || size.Height <= 0)
      return;
    rgba_.assign(static_cast<std::size_t>(size.Width) * static_cast<std::size_t>(size.Height) * 4,
                 255);
    const TPresentedImage image = presenter_.Image();
    for (std::int32_t y = 0; y < image.Height; ++y) {
      const std::int32_t outY = image.Top + y;
      if (outY < 0 || outY >= size.Height)
        continue;
      const std::uint8_t* in = image.Rows + static_cast<std::size_t>(y) * image.RowBytes;
      for (std::int32_t x = 0; x < image.Width; ++x) {
        const std::int32_t outX = image.Left + x;
        if (outX < 0 || outX >= size.Width)
          continue;
        std::uint8_t* out =
            &rgba_[(static_cast<std::size_t>(outY) * static_cast<std::size_t>(size.Width) +
                    static_cast<std::size_t>(outX)) *
                   4];
        out[0] = in[x * 3];
        out[1] = in[x * 3 + 1];
        out[2] = in[x * 3 + 2];
      }
    }
    porumina_page_present(handle_, rgba_.data(), size.Width, size.Height);
  }

private:
  HWND handle_;
  TPresenter& presenter_;
  TWebWindowList& windows_;
  bool shown_ = false;
  std::vector<std::uint8_t> rgba_; // the canvas's pixels as last drawn
  TDoubleClickRule clicks_;
};

class TWebBackend final : public TBackend {
public:
  TWebBackend() {
    std::uint32_t seed = 0;
    if (porumina_page_seed(&seed) != 0)
      seed_ = seed;
  }

  // The page's visible size in device pixels: the form centres itself in it, which the page
  // does anyway, and the display scale is lowered until the canvas fits it.
  std::int32_t ScreenWidth() override { return DevicePixels(porumina_page_viewport_width()); }
  std::int32_t ScreenHeight() override { return DevicePixels(porumina_page_viewport_height()); }
  TSize WorkArea() override { return TSize{ScreenWidth(), ScreenHeight()}; }
  TFrameExtents FrameExtents() override { return {}; }

  // A page shows the scene as large as its viewport takes it, each scene pixel a square of whole
  // device pixels (the screen here is the viewport in device pixels, so the ratio counts through
  // it). A page must not keep a core busy: its loop sleeps between frames, and each of those
  // waits gives the browser its turn.
  TSystemSettings SystemSettings() override {
    TSystemSettings system;
    system.DevicePixelRatio = porumina_page_device_pixel_ratio();
    system.LargestThatFits = true;
    system.PreferredLoop = TLoopMode::LowPower;
    return system;
  }

  std::unique_ptr<TNativeWindow> CreateWindow(const TNativeWindowOptions& options,
                                              TPresenter& presenter) override {
    return std::make_unique<TWebWindow>(options, presenter, windows_);
  }

  // A change of the page's viewport or device pixel ratio reaches every window as a display
  // change, with the ratio as it is now; each press the page queued becomes the typed press of
  // the window it landed on, at the scene point under it.
  void PumpEvents() override {
    if (porumina_page_take_display_change() != 0) {
      const TDisplayChangedMessage change{SystemSettings()};
      for (const TWebWindow* window : windows_)
        EventQueue().Post(window->Handle(), change);
    }
    while (const std::optional<TPagePress> press = TakePagePress()) {
      const auto window =
          std::find_if(windows_.begin(), windows_.end(),
                       [&press](const TWebWindow* w) { return w->Handle() == press->Handle; });
      const std::optional<TMouseButton> button = PressedButton(*press);
      if (window == windows_.end() || !button)
        continue;
      (*window)->PostPress(*press, *button);
    }
  }

  void WaitEvents() override {
    if (!EventQueue().HasPending())
      porumina_page_wait(-1);
    PumpEvents();
  }

  // The browser gets its turn even when the bound is 0 or a message waits: it paints the
  // canvas and delivers input only while the program is suspended.
  void WaitEventsFor(std::uint32_t milliseconds) override {
    const bool pending = EventQueue().HasPending();
    porumina_page_wait(
        pending ? 0 : static_cast<std::int32_t>(std::min<std::uint32_t>(milliseconds, 0x7fffffff)));
    PumpEvents();
  }

  // The box is sized in CSS pixels, which the browser already enlarges by the device pixel
  // ratio, so its scale is not applied again; it is centred in the page, as its owner is.
  void ShowMessageBox(const TMessageBoxOptions& box) override {
    porumina_page_show_box(box.Text.c_str(), box.Caption.c_str(),
                           box.Icon == TBoxIcon::Stop ? 1 : 0);
  }

  std::uint32_t ClockMilliseconds() override {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(emscripten_get_now()));
  }

  // With ?seed=N in the page's address the time of day reads N, so the generator, which the
  // program seeds from it, starts the same way every time: for tests and replays.
  std::uint32_t TimeOfDayMilliseconds() override {
    if (seed_)
      return *seed_;
    return static_cast<std::uint32_t>(porumina_page_time_of_day());
  }

  void Beep() override { porumina_page_beep(); }

private:
  static std::int32_t DevicePixels(std::int32_t cssPixels) {
    return static_cast<std::int32_t>(cssPixels * porumina_page_device_pixel_ratio());
  }

  std::optional<std::uint32_t> seed_;
  TWebWindowList windows_;
};

} // namespace

std::unique_ptr<TBackend> CreateWebBackend() {
  return std::make_unique<TWebBackend>();
}

void ShowPageEnded(int exitStatus) {
  porumina_page_end(exitStatus, Tr("The toy has ended."), Tr("Start again"));
}
