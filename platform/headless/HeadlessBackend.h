// A backend without a display, for tests.
//
// Implements: windows that record what they are told (caption, place, icon, showing) and show
// their presenter's picture as a screen would, through the same presenter every backend uses: a
// window is given the size its presenter asks for, and a test can play a window manager that
// gives it another, and press at window points, mapped to the scene by the presenter; a settable
// screen size (which is also the work area), frame and system settings; a clock that the test sets
// and steps; a time of day; counted beeps; message boxes that are recorded and "closed" at once,
// with a hook that runs while one is open; a hook that runs at every pump, where a test posts its
// input to EventQueue() as typed messages, as a real backend does.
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
#include "Presenter.h"

// What a headless window has been told.
struct THeadlessWindowState {
  HWND Handle = 0;
  std::string Caption;
  std::int32_t Left = 0, Top = 0;
  bool Resizable = false, Maximizable = false, Minimizable = false;
  bool Shown = false;
  bool HasIcon = false;
  int PresentCount = 0; // pictures drawn
  // The window's presenter while the window lives, null after: its scene, asked and real size,
  // placement, the enlarged picture it drew last and where presses land.
  TPresenter* Presenter = nullptr;
};

// A message box the program showed.
struct THeadlessBox {
  std::string Text;
  std::string Caption;
  TBoxIcon Icon = TBoxIcon::None;
  HWND Owner = 0; // the window it belongs to; 0: none
  std::int32_t Scale = 1;
};

class THeadlessBackend : public TBackend {
public:
  ~THeadlessBackend() override {
    if (OnDestroy)
      OnDestroy(*this);
  }
  std::int32_t ScreenWidth() override { return DisplayWidth; }
  std::int32_t ScreenHeight() override { return DisplayHeight; }
  // The whole display.
  TSize WorkArea() override { return TSize{DisplayWidth, DisplayHeight}; }
  TFrameExtents FrameExtents() override { return Frame; }
  TSystemSettings SystemSettings() override { return System; }
  std::unique_ptr<TNativeWindow> CreateWindow(const TNativeWindowOptions& options,
                                              TPresenter& presenter) override;
  // Runs OnPump.
  void PumpEvents() override;
  // Like PumpEvents; raises ENotSupported when nothing could ever deliver a message, so a test
  // that forgot to close the window fails instead of hanging.
  void WaitEvents() override;
  // Runs OnPump at once: the clock does not move, the test's pump moves it.
  void WaitEventsFor(std::uint32_t milliseconds) override;
  // Records the box and runs OnMessageBox.
  void ShowMessageBox(const TMessageBoxOptions& box) override;
  // The clock, advanced by ClockStep on every read.
  std::uint32_t ClockMilliseconds() override;
  std::uint32_t TimeOfDayMilliseconds() override { return TimeOfDay; }
  void Beep() override { ++Beeps; }

  // The state of the window with that handle (the last one made for it).
  const THeadlessWindowState* Window(HWND handle) const;
  // Gives the live window another client size in screen pixels, as a tiling window manager
  // would, and draws it again at that size.
  void ResizeWindow(HWND handle, std::int32_t width, std::int32_t height);
  // Posts a left press at client point (x, y) of the live window in screen pixels, at the scene
  // point its presenter maps it to.
  void PressAt(HWND handle, std::int32_t x, std::int32_t y);

  std::int32_t DisplayWidth = 1024;
  std::int32_t DisplayHeight = 768;
  TFrameExtents Frame{3, 22, 3, 3};
  TSystemSettings System;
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
  // The presenter of the live window with that handle; raises ENotSupported when there is none.
  TPresenter& LivePresenter(HWND handle);

  std::vector<std::shared_ptr<THeadlessWindowState>> windows_;
};

// Installs a fresh headless backend and returns it (the platform owns it).
THeadlessBackend& InstallHeadlessBackend();
