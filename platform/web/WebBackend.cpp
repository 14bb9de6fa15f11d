// The page as a window system. Everything runs on the browser's one thread: the program runs
// until it waits, and Asyncify suspends it there and resumes it when the page calls back.
#include "WebBackend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "DisplayScale.h"
#include "Errors.h"
#include "Messages.h"
#include "PageCalls.h"
#include "Translate.h"

namespace {

// The page's icon, in pixels: what browsers show in a tab.
constexpr std::int32_t kIconSide = 32;

class TWebWindow;
// Our live windows, to map a press on a canvas back to its window's scene.
std::vector<TWebWindow*> liveWindows;

class TWebWindow final : public TNativeWindow {
public:
  TWebWindow(const TNativeWindowOptions& options, std::int32_t scale)
      : handle_(options.Handle), scale_(scale) {
    porumina_page_create_window(handle_, options.Caption.c_str());
    SetClientSize(options.ClientWidth, options.ClientHeight);
    liveWindows.push_back(this);
  }

  ~TWebWindow() override {
    std::erase(liveWindows, this);
    porumina_page_destroy_window(handle_);
  }

  TWebWindow(const TWebWindow&) = delete;
  TWebWindow& operator=(const TWebWindow&) = delete;

  HWND Handle() const { return handle_; }

  // Where the scene lies on the canvas, which is the enlarged client area exactly.
  TScenePlacement Placement() const {
    return PlaceScene(clientWidth_, clientHeight_, CanvasWidth(), CanvasHeight());
  }

  void SetClientSize(std::int32_t width, std::int32_t height) override {
    clientWidth_ = std::max(width, 0);
    clientHeight_ = std::max(height, 0);
    porumina_page_size_window(handle_, CanvasWidth(), CanvasHeight());
  }

  // The page centres the canvas: a place on the screen means nothing inside a page.
  void SetPosition(std::int32_t, std::int32_t) override {}

  void SetIcon(const TBitmap& picture, TColor transparent) override {
    if (picture.Width() <= 0 || picture.Height() <= 0)
      return;
    if (picture.PixelFormat() != TPixelFormat::pf24bit)
      throw ENotSupported(Tr("only 24-bit bitmaps can be shown on the screen"));
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kIconSide * kIconSide * 4));
    for (std::int32_t y = 0; y < kIconSide; ++y) {
      const std::uint8_t* row = picture.ScanLine(y * picture.Height() / kIconSide);
      for (std::int32_t x = 0; x < kIconSide; ++x) {
        const std::uint8_t* bgr =
            row + static_cast<std::ptrdiff_t>(x * picture.Width() / kIconSide) * 3;
        std::uint8_t* out = &rgba[static_cast<std::size_t>((y * kIconSide + x) * 4)];
        out[0] = bgr[2];
        out[1] = bgr[1];
        out[2] = bgr[0];
        out[3] = RGBColor(bgr[2], bgr[1], bgr[0]) == transparent ? 0 : 255;
      }
    }
    porumina_page_set_icon(rgba.data(), kIconSide);
  }

  void Show() override { porumina_page_show_window(handle_); }

  void Present(const TBitmap& surface) override {
    if (surface.PixelFormat() != TPixelFormat::pf24bit)
      throw ENotSupported(Tr("only 24-bit bitmaps can be shown on the screen"));
    const std::int32_t width = CanvasWidth(), height = CanvasHeight();
    if (width == 0 || height == 0)
      return;
    const TScenePlacement place = PlaceScene(surface.Width(), surface.Height(), width, height);
    // White around the scene, where the canvas is larger than it.
    rgba_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
    const std::int32_t n = place.Scale;
    for (std::int32_t y = 0; y < surface.Height(); ++y) {
      const std::uint8_t* in = surface.ScanLine(y);
      for (std::int32_t x = 0; x < surface.Width(); ++x) {
        const std::uint8_t* bgr = in + static_cast<std::ptrdiff_t>(x) * 3;
        for (std::int32_t dy = 0; dy < n; ++dy) {
          const std::int32_t outY = place.Top + y * n + dy;
          if (outY < 0 || outY >= height)
            continue;
          for (std::int32_t dx = 0; dx < n; ++dx) {
            const std::int32_t outX = place.Left + x * n + dx;
            if (outX < 0 || outX >= width)
              continue;
            std::uint8_t* out =
                &rgba_[(static_cast<std::size_t>(outY) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(outX)) *
                       4];
            out[0] = bgr[2];
            out[1] = bgr[1];
            out[2] = bgr[0];
          }
        }
      }
    }
    porumina_page_present(handle_, rgba_.data(), width, height);
  }

private:
  std::int32_t CanvasWidth() const { return clientWidth_ * scale_; }
  std::int32_t CanvasHeight() const { return clientHeight_ * scale_; }

  HWND handle_;
  std::int32_t scale_;
  std::int32_t clientWidth_ = 0, clientHeight_ = 0; // in the program's pixels
  std::vector<std::uint8_t> rgba_;                  // the canvas's pixels as last presented
};

TShiftState ShiftFromPage(std::int32_t bits) {
  TShiftState shift;
  for (const TShiftFlag flag :
       {TShiftFlag::ssShift, TShiftFlag::ssAlt, TShiftFlag::ssCtrl, TShiftFlag::ssLeft,
        TShiftFlag::ssRight, TShiftFlag::ssMiddle, TShiftFlag::ssDouble})
    if ((bits & static_cast<std::int32_t>(flag)) != 0)
      shift = shift | flag;
  return shift;
}

class TWebBackend final : public TBackend {
public:
  TWebBackend()
      : scale_(std::max(static_cast<std::int32_t>(std::floor(porumina_page_device_pixel_ratio())),
                        1)) {
    std::uint32_t seed = 0;
    if (porumina_page_seed(&seed) != 0)
      seed_ = seed;
  }

  // The page's visible size: the form centres itself in it, which the page does anyway.
  std::int32_t ScreenWidth() override { return porumina_page_viewport_width(); }
  std::int32_t ScreenHeight() override { return porumina_page_viewport_height(); }
  TFrameExtents FrameExtents() override { return {}; }

  // The whole part of the device pixel ratio when the page loaded, at least 1: each scene pixel
  // is then a square of whole device pixels, sharp at any size.
  std::int32_t WindowScale(std::int32_t, std::int32_t) override { return scale_; }

  std::unique_ptr<TNativeWindow> CreateWindow(const TNativeWindowOptions& options) override {
    return std::make_unique<TWebWindow>(options, scale_);
  }

  void PumpEvents() override {
    std::int32_t press[5] = {};
    while (porumina_page_take_press(press) != 0) {
      const auto handle = static_cast<HWND>(press[0]);
      const auto window =
          std::find_if(liveWindows.begin(), liveWindows.end(),
                       [handle](const TWebWindow* w) { return w->Handle() == handle; });
      if (window == liveWindows.end())
        continue;
      const TScenePoint point = SceneAt((*window)->Placement(), press[1], press[2]);
      TMouseDownMessage message;
      message.Button = static_cast<TMouseButton>(press[3]);
      message.Shift = ShiftFromPage(press[4]);
      message.X = point.X;
      message.Y = point.Y;
      EventQueue().Post(handle, message);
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

  void ShowMessageBox(const std::string& text, const std::string& caption, TBoxIcon icon) override {
    porumina_page_show_box(text.c_str(), caption.c_str(), icon == TBoxIcon::Stop ? 1 : 0);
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
  std::int32_t scale_;
  std::optional<std::uint32_t> seed_;
};

} // namespace

std::unique_ptr<TBackend> CreateWebBackend() {
  return std::make_unique<TWebBackend>();
}

void ShowPageEnded(int exitStatus) {
  porumina_page_end(exitStatus, Tr("The toy has ended."), Tr("Start again"));
}
