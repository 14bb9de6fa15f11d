// Another client of the test's X server, looking at our windows and acting on them as a window
// manager or a player would. Xlib stays in XClient.cpp: its Screen type collides with the
// platform's Screen object, which the tests of forms and the application need.
#pragma once

#include <cstdint>

// One connection to the display named by DISPLAY; usable from one thread at a time.
class TXClient {
public:
  TXClient();
  ~TXClient();
  TXClient(const TXClient&) = delete;
  TXClient& operator=(const TXClient&) = delete;

  bool Connected() const { return display_ != nullptr; }
  // A mapped top-level window wider than one pixel other than `except`, waiting up to
  // `seconds` (while `pump` runs between looks, when given); 0 when none appeared.
  std::uint64_t AwaitViewableWindow(double seconds, std::uint64_t except = 0,
                                    void (*pump)() = nullptr);
  // The window's size hints: minimum and maximum client size; false when it has none.
  bool SizeLimits(std::uint64_t window, int& minWidth, int& minHeight, int& maxWidth,
                  int& maxHeight);
  // The pixel at (x, y) of the window as red, green and blue in 0xRRGGBB.
  std::uint32_t PixelRgb(std::uint64_t window, int x, int y);
  // Replaces the screen's X resources (what xrdb loads) with `text`.
  void SetResources(const char* text);
  // Gives the window another size, as a tiling window manager does.
  void Resize(std::uint64_t window, int width, int height);
  // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW), and
  // waits until the server has sent it on.
  void SendClose(std::uint64_t window);

private:
  void* display_ = nullptr; // Display*
};
