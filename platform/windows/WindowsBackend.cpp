// Win32: the windows and boxes made through the files beside this one, the screen, the system's
// DPI, the message pump and the clocks. Single-threaded: everything runs on the thread that
// pumps, which owns the windows.
#include "WindowsBackend.h"

#include "WindowsMessageBox.h"
#include "WindowsWindow.h"

#include "Win32.h"

namespace {

class TWindowsBackend final : public TBackend {
public:
  TWindowsBackend() {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    ticksPerSecond_ = frequency.QuadPart;
  }

  std::int32_t ScreenWidth() override { return GetSystemMetrics(SM_CXSCREEN); }
  std::int32_t ScreenHeight() override { return GetSystemMetrics(SM_CYSCREEN); }

  TSize WorkArea() override {
    RECT area{};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) == 0)
      return TSize{0, 0};
    return TSize{area.right - area.left, area.bottom - area.top};
  }

  // The frame of the program's windows: fixed, with a minimise button only.
  TFrameExtents FrameExtents() override { return FrameExtentsFor(false, false, true); }

  // Windows keeps the display's scale as its DPI (96 at 100 %), which this process, declared
  // DPI-aware by its manifest, reads as it is.
  TSystemSettings SystemSettings() override {
    TSystemSettings system;
    HDC screen = GetDC(nullptr);
    if (screen != nullptr) {
      system.SystemDpi = GetDeviceCaps(screen, LOGPIXELSX);
      ReleaseDC(nullptr, screen);
    }
    return system;
  }

  std::unique_ptr<TNativeWindow> CreateWindow(const TNativeWindowOptions& options,
                                              TPresenter& presenter) override {
    return CreateWindowsWindow(options, presenter);
  }

  void PumpEvents() override {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
      if (message.message == WM_QUIT)
        continue; // the program's own quit message ends its loop; the system's has no say
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  void WaitEvents() override {
    if (!EventQueue().HasPending())
      MsgWaitForMultipleObjectsEx(0, nullptr, kWaitSlice, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    PumpEvents();
  }

  void WaitEventsFor(std::uint32_t milliseconds) override {
    // Messages are posted on this thread only, so a pending one cannot arrive during the wait.
    if (milliseconds > 0 && !EventQueue().HasPending())
      MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    PumpEvents();
  }

  void ShowMessageBox(const TMessageBoxOptions& box) override { RunMessageBox(box); }

  std::uint32_t ClockMilliseconds() override {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    const auto ticks = static_cast<std::uint64_t>(now.QuadPart);
    const auto perSecond = static_cast<std::uint64_t>(ticksPerSecond_);
    const std::uint64_t ms = ticks / perSecond * 1000u + ticks % perSecond * 1000u / perSecond;
    return static_cast<std::uint32_t>(ms);
  }

  std::uint32_t TimeOfDayMilliseconds() override {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    const std::uint32_t seconds = local.wHour * 3600u + local.wMinute * 60u + local.wSecond;
    return seconds * 1000u + local.wMilliseconds;
  }

  void Beep() override { MessageBeep(MB_OK); }

private:
  // How long WaitEvents sleeps at most when nothing comes, as the FLTK backend's does.
  static constexpr DWORD kWaitSlice = 100;
  LONGLONG ticksPerSecond_ = 1;
};

} // namespace

std::unique_ptr<TBackend> CreateWindowsBackend() {
  RegisterWindowClass();
  return std::make_unique<TWindowsBackend>();
}

void ShowStartupError(const std::string& text, const std::string& caption) {
  TMessageBoxOptions box;
  box.Text = text;
  box.Caption = caption;
  box.Icon = TBoxIcon::Stop;
  RunMessageBox(box);
}
