// What the portable layer needs from a window system. One backend is active per process: FLTK's on
// the desktop, the page's in a browser, the headless one in tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "DesktopSettings.h"
#include "Graphics.h"
#include "Messages.h"
#include "Presenter.h"

// Icon shown on a message box.
enum class TBoxIcon { None, Stop };

// Frame drawn around a window's client area.
struct TFrameExtents {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// What a native window is made from; its size is its presenter's.
struct TNativeWindowOptions {
  HWND Handle = 0;
  std::string Caption;
  bool Resizable = false;
  bool Maximizable = false;
  bool Minimizable = true;
};

// A top-level window of the window system. It shows what its presenter gives and maps presses
// through it: sizes, surfaces and presses stay in the program's own pixels, and on screen the
// window is as large as the presenter asks (or as the window system decides) and shows them
// enlarged.
class TNativeWindow {
public:
  virtual ~TNativeWindow() = default;
  // Asks the window system for the presenter's asked size, after the scene or its factor changed.
  virtual void AskSize() = 0;
  // Sets the outer frame's top-left corner in screen pixels (not scaled: screen positions are).
  virtual void SetPosition(std::int32_t left, std::int32_t top) = 0;
  // Sets the window icon from a 24-bit picture; pixels of colour `transparent` are see-through.
  virtual void SetIcon(const TBitmap& picture, TColor transparent) = 0;
  // Maps the window on screen.
  virtual void Show() = 0;
  // Shows the presenter's picture anew, at once or when the window system next draws.
  virtual void Redraw() = 0;
  // True while the window is on screen (mapped and not minimised), so a box may belong to it.
  virtual bool OnScreen() = 0;
};

// A modal message box with an OK button.
struct TMessageBoxOptions {
  std::string Text;
  std::string Caption;
  TBoxIcon Icon = TBoxIcon::None;
  // The window the box belongs to and is centred over; null: none, centred on the screen.
  TNativeWindow* Owner = nullptr;
  // Font, margins and button are this many times their size at scale 1.
  std::int32_t Scale = 1;
};

class TBackend {
public:
  virtual ~TBackend() = default;
  // Width and height of the primary display in pixels.
  virtual std::int32_t ScreenWidth() = 0;
  virtual std::int32_t ScreenHeight() = 0;
  // The part of the primary display that panels leave free, in pixels; 0 x 0 when unknown.
  virtual TSize WorkArea() = 0;
  // The frame the window system draws around a window's client area.
  virtual TFrameExtents FrameExtents() = 0;
  // What the window system says of its display and its loop, each as what it is, for the
  // settings reader; asked once, at start-up.
  virtual TSystemSettings SystemSettings() = 0;
  // Makes a native window that shows `presenter`'s picture, tells it the size it really has and
  // posts its input to EventQueue() as messages for options.Handle, presses mapped through it.
  // The presenter must outlive the window.
  virtual std::unique_ptr<TNativeWindow> CreateWindow(const TNativeWindowOptions& options,
                                                      TPresenter& presenter) = 0;
  // Turns pending window-system events into messages on EventQueue() and returns at once.
  virtual void PumpEvents() = 0;
  // Blocks until the window system has an event (or a message is posted), then pumps it.
  virtual void WaitEvents() = 0;
  // Like WaitEvents, but gives up once ClockMilliseconds has advanced by `milliseconds` from its
  // reading at the call; with 0, or a message already posted, it only pumps.
  virtual void WaitEventsFor(std::uint32_t milliseconds) = 0;
  // Shows a modal box and returns when it is closed.
  virtual void ShowMessageBox(const TMessageBoxOptions& box) = 0;
  // Milliseconds since an arbitrary start, wrapping at 2^32.
  virtual std::uint32_t ClockMilliseconds() = 0;
  // Milliseconds since midnight, local time.
  virtual std::uint32_t TimeOfDayMilliseconds() = 0;
  // Sounds the system beep.
  virtual void Beep() = 0;
};

// Installs the process's backend; the previous one is destroyed. Null uninstalls.
void SetBackend(std::unique_ptr<TBackend> backend);
// The installed backend, for the services that are not windows (clock, beep, the loop's wait,
// the screen); raises ENotSupported when none is installed. Windows get theirs when made.
TBackend& CurrentBackend();
