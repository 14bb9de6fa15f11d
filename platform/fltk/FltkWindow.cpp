// Each window is its scale times the client size it is given, keeps the last presented surface
// and draws it enlarged whole, centred on white in whatever size the window really has (a tiling
// manager or a kiosk shell may choose it); presses go out through the input mapping as messages
// for the window's handle, at the surface point they cover.
#include "FltkWindow.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cstring>
#include <vector>

#include "DisplayScale.h"
#include "Errors.h"
#include "FltkInput.h"
#include "Translate.h"
#include "X11Hints.h"

namespace {

constexpr std::int32_t kIconSide = 32;

// Red, green and blue of pixel (x, y) of a bitmap in any of its formats.
void ReadPixel(const TBitmap& picture, std::int32_t x, std::int32_t y, std::uint8_t rgb[3]) {
  const std::uint8_t* row = picture.ScanLine(y);
  switch (picture.PixelFormat()) {
  case TPixelFormat::pf24bit:
    rgb[0] = row[x * 3 + 2];
    rgb[1] = row[x * 3 + 1];
    rgb[2] = row[x * 3];
    return;
  case TPixelFormat::pf8bit:
    rgb[0] = rgb[1] = rgb[2] = row[x];
    return;
  case TPixelFormat::pf1bit: {
    const bool white = ((row[x / 8] >> (7 - x % 8)) & 1) != 0;
    rgb[0] = rgb[1] = rgb[2] = white ? 255 : 0;
    return;
  }
  }
}

class TFltkWindow;
// Our live top-level windows, for frame extents.
std::vector<TFltkWindow*> liveWindows;
// Last frame extents seen on a mapped window; frames look alike under one window manager.
TFrameExtents knownExtents;

class TFltkWindow final : public Fl_Window, public TNativeWindow {
public:
  TFltkWindow(const TNativeWindowOptions& options, std::int32_t scale)
      : Fl_Window(std::max(options.ClientWidth * scale, 1),
                  std::max(options.ClientHeight * scale, 1)),
        handle_(options.Handle), resizable_(options.Resizable), scale_(scale),
        clientWidth_(options.ClientWidth), clientHeight_(options.ClientHeight) {
    end();
    box(FL_NO_BOX);
    color(FL_WHITE);
    copy_label(options.Caption.c_str());
    ApplySizeRange();
    // FLTK's default callback hides the window on Escape; closing is the event dispatch's job
    // (PostCloseRequest), so nothing else may act on the window.
    callback(&TFltkWindow::IgnoreCallback);
    liveWindows.push_back(this);
  }

  ~TFltkWindow() override { std::erase(liveWindows, this); }

  // --- TNativeWindow
  void SetClientSize(std::int32_t width, std::int32_t height) override {
    scale_ = CurrentBackend().WindowScale(width, height);
    clientWidth_ = width;
    clientHeight_ = height;
    size(std::max(width * scale_, 1), std::max(height * scale_, 1));
    ApplySizeRange();
  }

  // The factor this window was made to enlarge by.
  std::int32_t Scale() const { return scale_; }

  void SetPosition(std::int32_t left, std::int32_t top) override {
    const TFrameExtents frame = CurrentFrameExtents();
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
    knownExtents = frame;
    placementPumps_ = 0;
    if (x() != outerLeft_ + frame.Left || y() != outerTop_ + frame.Top)
      position(outerLeft_ + frame.Left, outerTop_ + frame.Top);
  }

  void SetIcon(const TBitmap& picture, TColor transparent) override {
    if (picture.Width() <= 0 || picture.Height() <= 0)
      return;
    std::vector<uchar> rgba(static_cast<std::size_t>(kIconSide * kIconSide * 4));
    for (std::int32_t y = 0; y < kIconSide; ++y)
      for (std::int32_t x = 0; x < kIconSide; ++x) {
        std::uint8_t rgb[3] = {0, 0, 0};
        ReadPixel(picture, x * picture.Width() / kIconSide, y * picture.Height() / kIconSide, rgb);
        uchar* out = &rgba[static_cast<std::size_t>((y * kIconSide + x) * 4)];
        out[0] = rgb[0];
        out[1] = rgb[1];
        out[2] = rgb[2];
        out[3] = RGBColor(rgb[0], rgb[1], rgb[2]) == transparent ? 0 : 255;
      }
    // Both calls copy the image; the message box inherits the default.
    const Fl_RGB_Image image(rgba.data(), kIconSide, kIconSide, 4);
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

  void Present(const TBitmap& surface) override {
    if (surface.PixelFormat() != TPixelFormat::pf24bit)
      throw ENotSupported(Tr("only 24-bit bitmaps can be shown on the screen"));
    pictureWidth_ = surface.Width();
    pictureHeight_ = surface.Height();
    // The window's size may change before it is drawn, so the picture is enlarged when drawn.
    const auto bytes =
        static_cast<std::size_t>(pictureWidth_) * 3 * static_cast<std::size_t>(pictureHeight_);
    surface_.resize(bytes);
    // Rows are packed, so the whole picture copies in one go.
    if (bytes > 0)
      std::memcpy(surface_.data(), surface.ScanLine(0), bytes);
    enlargedScale_ = 0;
    redraw();
  }

  // --- Fl_Window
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
      PostMouseDown(handle_, PlaceScene(clientWidth_, clientHeight_, w(), h()));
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

  // Asks the program to close this window.
  void PostClose() const { EventQueue().Post(handle_, TCloseMessage{}); }

  void draw() override {
    // Exposure by the system asks the program to repaint; our own redraws do not.
    if ((damage() & FL_DAMAGE_EXPOSE) != 0)
      EventQueue().Post(handle_, TPaintMessage{});
    const TScenePlacement place = PlaceScene(pictureWidth_, pictureHeight_, w(), h());
    const bool any = pictureWidth_ > 0 && pictureHeight_ > 0;
    if (any && enlargedScale_ != place.Scale) {
      const auto side = static_cast<std::size_t>(place.Scale);
      rgb_.resize(surface_.size() * side * side);
      EnlargeBgrAsRgb(surface_.data(), pictureWidth_, pictureHeight_, place.Scale, rgb_.data());
      enlargedScale_ = place.Scale;
    }
    if (any)
      fl_draw_image(rgb_.data(), place.Left, place.Top, place.Width(), place.Height(), 3,
                    place.Width() * 3);
    // The border around the picture: white, as the X server fills it before the first paint.
    const int left = any ? std::max(place.Left, 0) : 0;
    const int top = any ? std::max(place.Top, 0) : 0;
    const int right = any ? std::min(place.Left + place.Width(), w()) : 0;
    const int bottom = any ? std::min(place.Top + place.Height(), h()) : 0;
    fl_color(FL_WHITE);
    if (top > 0)
      fl_rectf(0, 0, w(), top);
    if (bottom < h())
      fl_rectf(0, bottom, w(), h() - bottom);
    if (left > 0)
      fl_rectf(0, top, left, bottom - top);
    if (right < w())
      fl_rectf(right, top, w() - right, bottom - top);
  }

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

  HWND handle_;
  bool resizable_;
  std::int32_t scale_;
  std::int32_t clientWidth_, clientHeight_; // in the program's pixels
  std::vector<std::uint8_t> surface_;       // the last surface, packed 24-bit rows
  std::int32_t pictureWidth_ = 0, pictureHeight_ = 0;
  std::vector<uchar> rgb_;         // it enlarged, as RGB rows for fl_draw_image
  std::int32_t enlargedScale_ = 0; // the factor rgb_ was made with; 0: to be made
  // Pumps to keep looking for the frame of a window positioned before mapping (no window
  // manager may ever announce one).
  static constexpr int kPlacementPumps = 100;
  std::int32_t outerLeft_ = 0, outerTop_ = 0;
  int placementPumps_ = 0;
};

} // namespace

std::unique_ptr<TNativeWindow> CreateFltkWindow(const TNativeWindowOptions& options,
                                                std::int32_t scale) {
  return std::make_unique<TFltkWindow>(options, scale);
}

void SettlePlacements() {
  for (TFltkWindow* window : liveWindows)
    window->SettlePlacement();
}

TFrameExtents CurrentFrameExtents() {
  for (TFltkWindow* window : liveWindows) {
    TFrameExtents extents;
    if (window->shown() && ReadFrameExtents(*window, extents)) {
      knownExtents = extents;
      return knownExtents;
    }
  }
  // Before anything is mapped, the window manager's estimate; asked once.
  static bool estimated = false;
  if (!estimated) {
    estimated = true;
    TFrameExtents extents;
    if (EstimateFrameExtents(extents))
      knownExtents = extents;
  }
  return knownExtents;
}

std::int32_t ScaleOf(const Fl_Window* window) {
  for (const TFltkWindow* ours : liveWindows)
    if (ours == window)
      return ours->Scale();
  return 0;
}

bool PostCloseRequest(const Fl_Window* window) {
  for (const TFltkWindow* ours : liveWindows)
    if (ours == window) {
      ours->PostClose();
      return true;
    }
  return false;
}

Fl_Window* MessageBoxOwner() {
  Fl_Window* owner = nullptr;
  for (TFltkWindow* window : liveWindows)
    if (window->shown() && window->visible())
      owner = window;
  return owner;
}
