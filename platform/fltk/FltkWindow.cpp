// Each window asks for its presenter's size and tells the presenter the size it really has (a
// tiling manager or a kiosk shell may choose another); it draws the presenter's enlarged picture
// and paints white what the picture leaves uncovered; presses go out through the input mapping
// as messages for the window's handle, at the scene point the presenter maps them to.
#include "FltkWindow.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <vector>

#include "FltkInput.h"
#include "Presenter.h"
#include "WindowIcon.h"
#include "X11Hints.h"

class TFltkWindow final : public Fl_Window, public TNativeWindow {
public:
  TFltkWindow(const TNativeWindowOptions& options, TPresenter& presenter, TFltkWindowList& windows)
      : Fl_Window(std::max(presenter.AskedSize().Width, 1),
                  std::max(presenter.AskedSize().Height, 1)),
        presenter_(presenter), windows_(windows), handle_(options.Handle),
        resizable_(options.Resizable) {
    end();
    box(FL_NO_BOX);
    color(FL_WHITE);
    copy_label(options.Caption.c_str());
    ApplySizeRange();
    // FLTK's default callback hides the window on Escape; closing is the event dispatch's job
    // (PostCloseRequest), so nothing else may act on the window.
    callback(&TFltkWindow::IgnoreCallback);
    presenter_.SetWindowSize(w(), h());
    windows_.Add(*this);
  }

  ~TFltkWindow() override { windows_.Remove(*this); }
  TFltkWindow(const TFltkWindow&) = delete;
  TFltkWindow& operator=(const TFltkWindow&) = delete;

  // --- TNativeWindow
  void AskSize() override {
    const TSize asked = presenter_.AskedSize();
    size(std::max(asked.Width, 1), std::max(asked.Height, 1));
    ApplySizeRange();
  }

  void SetPosition(std::int32_t left, std::int32_t top) override {
    const TFrameExtents frame = windows_.FrameExtents();
    position(left + frame.Left, top + frame.Top);
    // Before the first mapping the frame is unknown; place the window again once the window
    // manager has announced it.
    outerLeft_ = left;
    outerTop_ = top;
    placementPumps_ = kPlacementPumps;
  }

  // Re-places a window positioned before its frame was known; called after each pump.
  void SettlePlacement() {
    if (placementPumps_ == 0 || !shown())
      return;
    --placementPumps_;
    TFrameExtents frame;
    if (!ReadFrameExtents(*this, frame))
      return;
    windows_.Learn(frame);
    placementPumps_ = 0;
    if (x() != outerLeft_ + frame.Left || y() != outerTop_ + frame.Top)
      position(outerLeft_ + frame.Left, outerTop_ + frame.Top);
  }

  void SetIcon(const TBitmap& picture, TColor transparent) override {
    const std::vector<std::uint8_t> rgba = WindowIconRgba(picture, transparent);
    if (rgba.empty())
      return;
    // Both calls copy the image; the message box inherits the default.
    const Fl_RGB_Image image(rgba.data(), kWindowIconSide, kWindowIconSide, 4);
    icon(&image);
    Fl_Window::default_icon(&image);
  }

  void Show() override {
    const bool first = !shown();
    const TServerGrab grab;
    show();
    if (first) {
      SetLegacyNames(*this);
      // White is what the X server itself fills in whenever part of the window is uncovered
      // (restored from minimised, say) until the program paints again: never a dark flash.
      XSetWindowBackground(fl_display, fl_xid(this), fl_xpixel(FL_WHITE));
    }
  }

  // The picture is enlarged when drawn: the window's size may change before then.
  void Redraw() override { redraw(); }

  bool OnScreen() override { return shown() && visible(); }

  // --- Fl_Window
  void resize(int left, int top, int width, int height) override {
    Fl_Window::resize(left, top, width, height);
    presenter_.SetWindowSize(w(), h());
  }

  int handle(int event) override {
    // While a message box is up this window takes no input; keys go to the box instead.
    Fl_Window* modal = Fl::modal();
    if (modal != nullptr && modal != this) {
      if (event == FL_KEYBOARD || event == FL_SHORTCUT || event == FL_KEYUP)
        return modal->handle(event);
      if (event == FL_PUSH || event == FL_RELEASE || event == FL_DRAG)
        return 1;
    }
    switch (event) {
    case FL_FOCUS:
    case FL_UNFOCUS:
      return 1;
    case FL_PUSH:
      PostMouseDown(handle_, presenter_, clicks_);
      return 1;
    case FL_RELEASE:
    case FL_DRAG:
      return 1;
    case FL_KEYBOARD:
    case FL_SHORTCUT:
      // A key reaching us as a shortcut means we lacked focus; take it so the release comes too.
      if (Fl::focus() != this)
        Fl::focus(this);
      PostKey(handle_, TKeyAction::Down);
      return 1; // no shortcut processing, no Escape-closes
    case FL_KEYUP:
      PostKey(handle_, TKeyAction::Up);
      return 1;
    default:
      return Fl_Window::handle(event);
    }
  }

  void draw() override {
    // Exposure by the system asks the program to repaint; our own redraws do not.
    if ((damage() & FL_DAMAGE_EXPOSE) != 0)
      EventQueue().Post(handle_, TPaintMessage{});
    const TPresentedImage image = presenter_.Image();
    if (image.Rows != nullptr)
      fl_draw_image(image.Rows, image.Left, image.Top, image.Width, image.Height, 3,
                    static_cast<int>(image.RowBytes));
    const TPresentedBorder border = presenter_.Border();
    fl_color(FL_WHITE);
    for (const TRect& band : {border.Top, border.Bottom, border.Left, border.Right})
      if (band.Right > band.Left && band.Bottom > band.Top)
        fl_rectf(band.Left, band.Top, band.Right - band.Left, band.Bottom - band.Top);
  }

  // Asks the program to close this window.
  void PostClose() const { EventQueue().Post(handle_, TCloseMessage{}); }

private:
  static void IgnoreCallback(Fl_Widget*, void*) {}

  void ApplySizeRange() {
    if (resizable_) {
      resizable(this);
      size_range(1, 1);
    } else {
      // min = max: the window manager offers neither resizing nor maximising.
      resizable(nullptr);
      size_range(w(), h(), w(), h());
    }
  }

  TPresenter& presenter_;
  TFltkWindowList& windows_;
  HWND handle_;
  bool resizable_;
  TDoubleClickRule clicks_;
  // Pumps to keep looking for the frame of a window positioned before mapping (no window
  // manager may ever announce one).
  static constexpr int kPlacementPumps = 100;
  std::int32_t outerLeft_ = 0, outerTop_ = 0;
  int placementPumps_ = 0;
};

TFrameExtents TFltkWindowList::FrameExtents() {
  for (TFltkWindow* window : live_) {
    TFrameExtents extents;
    if (window->shown() && ReadFrameExtents(*window, extents)) {
      known_ = extents;
      return known_;
    }
  }
  // Before anything is mapped, the window manager's estimate; asked once.
  if (!estimated_) {
    estimated_ = true;
    TFrameExtents extents;
    if (EstimateFrameExtents(extents))
      known_ = extents;
  }
  return known_;
}

void TFltkWindowList::SettlePlacements() {
  for (TFltkWindow* window : live_)
    window->SettlePlacement();
}

void TFltkWindowList::Add(TFltkWindow& window) {
  live_.push_back(&window);
}

void TFltkWindowList::Remove(TFltkWindow& window) {
  std::erase(live_, &window);
}

std::unique_ptr<TNativeWindow> CreateFltkWindow(const TNativeWindowOptions& options,
                                                TPresenter& presenter, TFltkWindowList& windows) {
  return std::make_unique<TFltkWindow>(options, presenter, windows);
}

Fl_Window* FltkWindowOf(TNativeWindow* window) {
  return dynamic_cast<TFltkWindow*>(window);
}

bool PostCloseRequest(Fl_Window* window) {
  const auto* ours = dynamic_cast<TFltkWindow*>(window);
  if (ours == nullptr)
    return false;
  ours->PostClose();
  return true;
}
