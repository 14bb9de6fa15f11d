// What the portable layer needs from a window system. One backend is active per process:
// the FLTK one in the program, the headless one in tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Graphics.h"
#include "Messages.h"

// Icon shown on a message box.
enum class TBoxIcon { None, Stop };

// Frame drawn around a window's client area.
struct TFrameExtents {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// What a native window is made from.
struct TNativeWindowOptions {
  HWND Handle = 0;
  std::string Caption;
  std::int32_t ClientWidth = 0;
  std::int32_t ClientHeight = 0;
  bool Resizable = false;
  bool Maximizable = false;
  bool Minimizable = true;
};

// A top-level window of the window system. Sizes, surfaces and presses are in the program's own
// pixels; on screen the window is the backend's WindowScale times larger and shows them enlarged.
class TNativeWindow {
public:
  virtual ~TNativeWindow() = default;
  // Sets the client area size in the program's pixels.
  virtual void SetClientSize(std::int32_t width, std::int32_t height) = 0;
  // Sets the outer frame's top-left corner in screen pixels (not scaled: screen positions are).
  virtual void SetPosition(std::int32_t left, std::int32_t top) = 0;
  // Sets the window icon from a 24-bit picture; pixels of colour `transparent` are see-through.
  virtual void SetIcon(const TBitmap& picture, TColor transparent) = 0;
  // Maps the window on screen.
  virtual void Show() = 0;
  // Shows `surface` (24-bit, client-sized) as the client area's content, enlarged whole and
  // centred in whatever size the window has; presses are posted as the surface point they cover.
  virtual void Present(const TBitmap& surface) = 0;
};

class TBackend {
public:
  virtual ~TBackend() = default;
  // Width and height of the primary display in pixels.
  virtual std::int32_t ScreenWidth() = 0;
  virtual std::int32_t ScreenHeight() = 0;
  // The frame the window system draws around a window's client area.
  virtual TFrameExtents FrameExtents() = 0;
  // How many screen pixels wide each of the program's pixels is in a window of that client size
  // (1 to 4, the same every time for a size): its on-screen client area is that many times larger.
  virtual std::int32_t WindowScale(std::int32_t clientWidth, std::int32_t clientHeight) = 0;
  // Makes a native window; its input is posted to EventQueue() as messages for options.Handle.
  virtual std::unique_ptr<TNativeWindow> CreateWindow(const TNativeWindowOptions& options) = 0;
  // Turns pending window-system events into messages on EventQueue() and returns at once.
  virtual void PumpEvents() = 0;
  // Blocks until the window system has an event (or a message is posted), then pumps it.
  virtual void WaitEvents() = 0;
  // Like WaitEvents, but gives up once ClockMilliseconds has advanced by `milliseconds` from its
  // reading at the call; with 0, or a message already posted, it only pumps.
  virtual void WaitEventsFor(std::uint32_t milliseconds) = 0;
  // Shows a modal box with an OK button and returns when it is closed.
  virtual void ShowMessageBox(const std::string& text, const std::string& caption,
                              TBoxIcon icon) = 0;
  // Milliseconds since an arbitrary start, wrapping at 2^32.
  virtual std::uint32_t ClockMilliseconds() = 0;
  // Milliseconds since midnight, local time.
  virtual std::uint32_t TimeOfDayMilliseconds() = 0;
  // Sounds the system beep.
  virtual void Beep() = 0;
};

// Installs the process's backend; the previous one is destroyed. Null uninstalls.
void SetBackend(std::unique_ptr<TBackend> backend);
// The installed backend; raises ENotSupported when none is installed.
TBackend& CurrentBackend();
