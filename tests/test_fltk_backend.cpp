// The FLTK backend against a real X server: a private Xvfb started per test program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Errors.h"
#include "FltkBackend.h"
#include "Presenter.h"

// Last: Xlib's macros (None, Bool, Status) collide with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

TEST(FltkBackendNoDisplay, RaisesWithTheDisplayNameInsteadOfExiting) {
  // Must run before any test of this process opens a display.
  setenv("DISPLAY", ":987", 1);
  try {
    (void)CreateFltkBackend();
    FAIL() << "no exception";
  } catch (const EPlatformError& error) {
    EXPECT_NE(std::string(error.what()).find(":987"), std::string::npos) << error.what();
  }
}

// ":N"; built by appending, which also sidesteps a false -Wrestrict of g++ 12 on "x" + string.
std::string DisplayName(int display) {
  std::string name = ":";
  name += std::to_string(display);
  return name;
}

bool SocketExists(int display) {
  std::string path = "/tmp/.X11-unix/X";
  path += std::to_string(display);
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

class FltkBackendTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (system("command -v Xvfb >/dev/null 2>&1") != 0)
      return;
    displayNumber_ = 300 + static_cast<int>(getpid() % 500);
    while (SocketExists(displayNumber_))
      ++displayNumber_;
    server_ = fork();
    if (server_ == 0) {
      const std::string name = DisplayName(displayNumber_);
      execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int tries = 0; tries < 500 && !SocketExists(displayNumber_); ++tries)
      usleep(10000);
    setenv("DISPLAY", DisplayName(displayNumber_).c_str(), 1);
    probe_ = XOpenDisplay(nullptr);
    if (probe_ == nullptr)
      return;
    // A desktop's font resolution, as xrdb would set it, for the backend to find on opening.
    const char resources[] = "Xft.dpi:\t192\n";
    XChangeProperty(probe_, DefaultRootWindow(probe_), XA_RESOURCE_MANAGER, XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(resources),
                    static_cast<int>(sizeof resources - 1));
    XSync(probe_, False);
    backend_ = CreateFltkBackend().release();
  }

  static void TearDownTestSuite() {
    if (probe_ != nullptr)
      XCloseDisplay(probe_);
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
  }

  void SetUp() override {
    if (backend_ == nullptr)
      GTEST_SKIP() << "Xvfb is not available";
  }

  // Our single top-level window as the server sees it, once it is mapped.
  static Window MappedWindow() {
    for (int tries = 0; tries < 300; ++tries) {
      backend_->PumpEvents();
      Window root = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      XQueryTree(probe_, DefaultRootWindow(probe_), &root, &parent, &children, &count);
      Window found = 0;
      for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(probe_, children[i], &attributes);
        if (attributes.map_state == IsViewable && attributes.width > 1)
          found = children[i];
      }
      if (children != nullptr)
        XFree(children);
      if (found != 0)
        return found;
      usleep(10000);
    }
    return 0;
  }

  static inline pid_t server_ = 0;
  static inline int displayNumber_ = 0;
  static inline Display* probe_ = nullptr;
  static inline TBackend* backend_ = nullptr; // kept for the process: FLTK cannot reopen
};

// A 40 x 20 surface: left half red, right half blue, so a swapped channel order shows as blue on
// the left.
void PaintHalves(TBitmap& surface) {
  surface.SetWidth(40);
  surface.SetHeight(20);
  TCanvas& canvas = surface.Canvas();
  for (std::int32_t y = 0; y < 20; ++y) {
    canvas.Pen.Color = RGBColor(255, 0, 0);
    canvas.MoveTo(0, y);
    canvas.LineTo(20, y);
    canvas.Pen.Color = RGBColor(0, 0, 255);
    canvas.MoveTo(20, y);
    canvas.LineTo(40, y);
  }
}

// What a window pixel of `image` is: pure red, pure blue, white, or anything else.
enum class TShade { Red, Blue, White, Other };
TShade ShadeAt(XImage* image, int x, int y) {
  const unsigned long pixel = XGetPixel(image, x, y);
  const unsigned long red = pixel & image->red_mask, green = pixel & image->green_mask,
                      blue = pixel & image->blue_mask;
  if (red == image->red_mask && green == image->green_mask && blue == image->blue_mask)
    return TShade::White;
  if (red == image->red_mask && green == 0 && blue == 0)
    return TShade::Red;
  if (blue == image->blue_mask && red == 0 && green == 0)
    return TShade::Blue;
  return TShade::Other;
}

TEST_F(FltkBackendTest, FixedSizeWindowAsksForTheEnlargedSizeAndDrawsInRgbOrder) {
  TNativeWindowOptions options;
  options.Caption = "テスト";
  TPresenter presenter(40, 20, 2);
  auto window = backend_->CreateWindow(options, presenter);
  TBitmap surface;
  PaintHalves(surface);
  window->Show();
  presenter.Present(surface);
  window->Redraw();
  const Window xid = MappedWindow();
  ASSERT_NE(xid, 0u);
  for (int i = 0; i < 20; ++i)
    backend_->PumpEvents();
  EXPECT_TRUE(window->OnScreen());
  EXPECT_EQ(presenter.WindowSize(), (TSize{80, 40}));

  XSizeHints hints{};
  long supplied = 0;
  ASSERT_NE(XGetWMNormalHints(probe_, xid, &hints, &supplied), 0);
  EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
  EXPECT_EQ(hints.min_width, 80);
  EXPECT_EQ(hints.max_width, 80);
  EXPECT_EQ(hints.min_height, 40);
  EXPECT_EQ(hints.max_height, 40);

  XImage* image = XGetImage(probe_, xid, 0, 0, 80, 40, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(ShadeAt(image, 10, 20), TShade::Red);
  EXPECT_EQ(ShadeAt(image, 70, 20), TShade::Blue);
  XDestroyImage(image);
}

// Given another size than it asked for (here by a client resizing it, as a tiling manager does),
// the window tells its presenter, which places the scene whole and centred on white.
TEST_F(FltkBackendTest, ResizedWindowShowsTheSceneCentredOnWhite) {
  TNativeWindowOptions options;
  options.Resizable = true;
  TPresenter presenter(40, 20, 1);
  auto window = backend_->CreateWindow(options, presenter);
  TBitmap surface;
  PaintHalves(surface);
  window->Show();
  presenter.Present(surface);
  window->Redraw();
  const Window xid = MappedWindow();
  ASSERT_NE(xid, 0u);
  XResizeWindow(probe_, xid, 100, 60);
  XSync(probe_, False);
  for (int i = 0; i < 50 && presenter.WindowSize() != TSize{100, 60}; ++i) {
    backend_->PumpEvents();
    usleep(10000);
  }
  for (int i = 0; i < 20; ++i)
    backend_->PumpEvents();
  // 100 x 60 holds the scene at 2 (80 x 40), with 10 pixels of white all round.
  ASSERT_EQ(presenter.WindowSize(), (TSize{100, 60}));
  EXPECT_EQ(presenter.ShownScale(), 2);

  XImage* image = XGetImage(probe_, xid, 0, 0, 100, 60, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(ShadeAt(image, 5, 30), TShade::White);
  EXPECT_EQ(ShadeAt(image, 50, 5), TShade::White);
  EXPECT_EQ(ShadeAt(image, 95, 55), TShade::White);
  EXPECT_EQ(ShadeAt(image, 10, 10), TShade::Red);
  EXPECT_EQ(ShadeAt(image, 89, 49), TShade::Blue);
  XDestroyImage(image);
}

// The backend hands the settings reader the X resource as the server holds it.
TEST_F(FltkBackendTest, SuppliesXftDpiAsText) {
  EXPECT_EQ(backend_->FontDpiSetting(), std::optional<std::string>("192"));
}

} // namespace
