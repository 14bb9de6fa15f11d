// Each window keeps the last presented surface as RGB rows and draws them on exposure; input
// goes out through the input mapping as messages for the window's handle.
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
  explicit TFltkWindow(const TNativeWindowOptions& options)
      : Fl_Window(options.ClientWidth, options.ClientHeight), handle_(options.Handle),
        resizable_(options.Resizable) {
    end();
    box(FL_NO_BOX);
    color(FL_WHITE);
    copy_label(options.Caption.c_str());
    ApplySizeRange();
    // The default callback hides the window on Escape as well; only the close button counts.
    callback(&TFltkWindow::OnCallback, this);
    liveWindows.push_back(this);
  }

  ~TFltkWindow() override { std::erase(liveWindows, this); }

  // --- TNativeWindow
  void SetClientSize(std::int32_t width, std::int32_t height) override {
    size(std::max(width, 1), std::max(height, 1));
    ApplySizeRange();
  }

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
    const auto rowBytes = static_cast<std::size_t>(pictureWidth_) * 3;
    rgb_.resize(rowBytes * static_cast<std::size_t>(pictureHeight_));
    // Rows are packed, so the whole picture converts in one pass.
    if (pictureHeight_ > 0)
      CopyBgrAsRgb(surface.ScanLine(0), rgb_.data(),
                   static_cast<std::size_t>(pictureWidth_) *
                       static_cast<std::size_t>(pictureHeight_));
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
      PostMouseDown(handle_);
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
    const int width = std::min(pictureWidth_, w());
    const int height = std::min(pictureHeight_, h());
    if (width > 0 && height > 0)
      fl_draw_image(rgb_.data(), 0, 0, width, height, 3, pictureWidth_ * 3);
    fl_color(FL_WHITE);
    if (width < w())
      fl_rectf(std::max(width, 0), 0, w() - std::max(width, 0), h());
    if (height < h())
      fl_rectf(0, std::max(height, 0), w(), h() - std::max(height, 0));
  }

private:
  static void OnCallback(Fl_Widget*, void* data) {
    if (Fl::event() == FL_CLOSE)
      EventQueue().Post(static_cast<TFltkWindow*>(data)->handle_, TCloseMessage{});
  }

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
  std::vector<uchar> rgb_; // the last surface, as RGB rows for fl_draw_image
  std::int32_t pictureWidth_ = 0, pictureHeight_ = 0;
  // Pumps to keep looking for the frame of a window positioned before mapping (no window
  // manager may ever announce one).
  static constexpr int kPlacementPumps = 100;
  std::int32_t outerLeft_ = 0, outerTop_ = 0;
  int placementPumps_ = 0;
};

} // namespace

std::unique_ptr<TNativeWindow> CreateFltkWindow(const TNativeWindowOptions& options) {
  return std::make_unique<TFltkWindow>(options);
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

Fl_Window* MessageBoxOwner() {
  Fl_Window* owner = nullptr;
  for (TFltkWindow* window : liveWindows)
    if (window->shown() && window->visible())
      owner = window;
  return owner;
}
