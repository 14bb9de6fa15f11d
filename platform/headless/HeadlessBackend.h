// A backend without a display, for tests.
//
// Implements: windows that record what they are told (size, place, icon, the last presented
// surface and the enlarged picture a screen would show); a settable screen size, frame and
// display scale; a window manager that gives a window another size, and presses at window points
// mapped to the scene as a real backend maps them; a clock that the test sets and steps; a time of
// day; counted beeps; message boxes that are recorded and "closed" at once, with a hook that runs
// while one is open; a hook that runs at every pump, where a test posts its input to EventQueue()
// as typed messages, as a real backend does.
// Does not implement: drawing anywhere but into memory, real input, waiting (WaitEvents with
// nothing scripted raises ENotSupported instead of hanging; a bounded wait returns at once
// without moving the clock). Every wait asked for is recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend.h"
#include "DisplayScale.h"

// What a headless window has been told.
struct THeadlessWindowState {
  HWND Handle = 0;
  std::string Caption;
  std::int32_t ClientWidth = 0, ClientHeight = 0; // in the program's pixels
  std::int32_t Scale = 1;                         // the backend's scale when it was made
  std::int32_t WindowWidth = 0, WindowHeight = 0; // on screen: enlarged, or as the manager set
  std::int32_t Left = 0, Top = 0;
  bool Resizable = false, Maximizable = false, Minimizable = false;
  bool Shown = false;
  bool HasIcon = false;
  int PresentCount = 0;
  std::vector<std::uint8_t> LastPresented; // 24-bit rows of the last presented surface
  TScenePlacement Placement;               // of the last surface in the window
  std::vector<std::uint8_t> Enlarged;      // it as RGB rows, enlarged by Placement.Scale
};

// A message box the program showed.
struct THeadlessBox {
  std::string Text;
  std::string Caption;
  TBoxIcon Icon = TBoxIcon::None;
};

class THeadlessBackend : public TBackend {
public:
  ~THeadlessBackend() override {
    if (OnDestroy)
      OnDestroy(*this);
  }
  std::int32_t ScreenWidth() override { return DisplayWidth; }
  std::int32_t ScreenHeight() override { return DisplayHeight; }
  TFrameExtents FrameExtents() override { return Frame; }
  // Scale, whatever the size.
  std::int32_t WindowScale(std::int32_t, std::int32_t) override { return Scale; }
  std::unique_ptr<TNativeWindow> CreateWindow(const TNativeWindowOptions& options) override;
  // Runs OnPump.
  void PumpEvents() override;
  // Like PumpEvents; raises ENotSupported when nothing could ever deliver a message, so a test
  // that forgot to close the window fails instead of hanging.
  void WaitEvents() override;
  // Runs OnPump at once: the clock does not move, the test's pump moves it.
  void WaitEventsFor(std::uint32_t milliseconds) override;
  // Records the box and runs OnMessageBox.
  void ShowMessageBox(const std::string& text, const std::string& caption, TBoxIcon icon) override;
  // The clock, advanced by ClockStep on every read.
  std::uint32_t ClockMilliseconds() override;
  std::uint32_t TimeOfDayMilliseconds() override { return TimeOfDay; }
  void Beep() override { ++Beeps; }

  // The state of the window with that handle (the last one made for it).
  const THeadlessWindowState* Window(HWND handle) const;
  // Gives the window another client size in screen pixels, as a tiling window manager would.
  void ResizeWindow(HWND handle, std::int32_t width, std::int32_t height);
  // Posts a left press at client point (x, y) in screen pixels, mapped to the scene point there.
  void PressAt(HWND handle, std::int32_t x, std::int32_t y);

  std::int32_t DisplayWidth = 1024;
  std::int32_t DisplayHeight = 768;
  TFrameExtents Frame{3, 22, 3, 3};
  std::int32_t Scale = 1;
  std::uint32_t Clock = 1000;
  std::uint32_t ClockStep = 0;
  std::uint32_t TimeOfDay = 12 * 3600 * 1000;
  int Beeps = 0;
  std::vector<THeadlessBox> Boxes;
  // Every wait asked for, in order: its bound in milliseconds, or none for WaitEvents.
  std::vector<std::optional<std::uint32_t>> Waits;
  // Runs while a box is "open": the program is held inside ShowMessageBox meanwhile.
  std::function<void(const THeadlessBox&)> OnMessageBox;
  // Runs at every pump: the test's input and clock steps go here.
  std::function<void()> OnPump;
  // Runs when the platform drops the backend at the end of a program, to read what it saw.
  std::function<void(THeadlessBackend&)> OnDestroy;

private:
  THeadlessWindowState& Find(HWND handle);

  std::vector<std::shared_ptr<THeadlessWindowState>> windows_;
};

// Installs a fresh headless backend and returns it (the platform owns it).
THeadlessBackend& InstallHeadlessBackend();
