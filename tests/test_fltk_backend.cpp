// The FLTK backend against a real X server: a private Xvfb started per test program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "Application.h"
#include "Errors.h"
#include "FltkBackend.h"
#include "Presenter.h"
#include "XClient.h"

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

// How long a wait may take before it is taken for a hang. A busy machine is slow to start a
// server, map a window or draw; each wait ends as soon as what it waits for has happened.
constexpr auto kHangLimit = std::chrono::seconds(60);

// Calls `step` until `done` holds, every 10 ms; false if kHangLimit passed first.
bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& step = {}) {
  const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    if (step)
      step();
    usleep(10000);
  }
  return true;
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
    if (!WaitUntil([] { return SocketExists(displayNumber_); }))
      return;
    setenv("DISPLAY", DisplayName(displayNumber_).c_str(), 1);
    probe_ = new TXClient();
    if (!probe_->Connected())
      return;
    // A desktop's font resolution, as xrdb would set it, for the backend to find on opening.
    probe_->SetResources("Xft.dpi:\t192\n");
    backend_ = CreateFltkBackend().release();
  }

  static void TearDownTestSuite() {
    delete probe_;
    probe_ = nullptr;
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
  }

  void SetUp() override {
    if (backend_ == nullptr)
      GTEST_SKIP() << "Xvfb is not available";
  }

public:
  // The backend the tests share.
  static TBackend& Backend() { return *backend_; }

protected:
  // Our single top-level window as the server sees it, once it is mapped.
  static std::uint64_t MappedWindow() {
    return probe_->AwaitViewableWindow(
        std::chrono::duration<double>(kHangLimit).count(), 0, [] { backend_->PumpEvents(); });
  }

  // Pumps the backend's events until `done` holds; false if that took too long.
  static bool PumpUntil(const std::function<bool()>& done) {
    return WaitUntil(done, [] { backend_->PumpEvents(); });
  }

  static inline pid_t server_ = 0;
  static inline int displayNumber_ = 0;
  static inline TXClient* probe_ = nullptr;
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

// What a window pixel is: pure red, pure blue, white, or anything else.
enum class TShade { Red, Blue, White, Other };
TShade ShadeAt(TXClient& client, std::uint64_t window, int x, int y) {
  switch (client.PixelRgb(window, x, y)) {
  case 0xFFFFFF:
    return TShade::White;
  case 0xFF0000:
    return TShade::Red;
  case 0x0000FF:
    return TShade::Blue;
  default:
    return TShade::Other;
  }
}

enum class TResize { Fixed, Allowed };

// A window over `presenter` showing PaintHalves' picture.
std::unique_ptr<TNativeWindow> ShowHalves(TPresenter& presenter, TResize resize) {
  TNativeWindowOptions options;
  options.Caption = "テスト";
  options.Resizable = resize == TResize::Allowed;
  auto window = FltkBackendTest::Backend().CreateWindow(options, presenter);
  TBitmap surface;
  PaintHalves(surface);
  window->Show();
  presenter.Present(surface);
  window->Redraw();
  return window;
}

TEST_F(FltkBackendTest, FixedSizeWindowAsksForTheEnlargedSizeAndDrawsInRgbOrder) {
  TPresenter presenter(40, 20, 2);
  const auto window = ShowHalves(presenter, TResize::Fixed);
  const std::uint64_t xid = MappedWindow();
  ASSERT_NE(xid, 0u);
  // The picture arrives when the server has drawn it; a wrong one fails the checks below once
  // the wait gives up.
  EXPECT_TRUE(PumpUntil([&] { return ShadeAt(*probe_, xid, 10, 20) == TShade::Red; }))
      << "the left half never showed red";
  EXPECT_TRUE(window->OnScreen());
  EXPECT_EQ(presenter.WindowSize(), (TSize{80, 40}));

  int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
  ASSERT_TRUE(probe_->SizeLimits(xid, minWidth, minHeight, maxWidth, maxHeight));
  EXPECT_EQ(minWidth, 80);
  EXPECT_EQ(maxWidth, 80);
  EXPECT_EQ(minHeight, 40);
  EXPECT_EQ(maxHeight, 40);
  EXPECT_EQ(ShadeAt(*probe_, xid, 10, 20), TShade::Red);
  EXPECT_EQ(ShadeAt(*probe_, xid, 70, 20), TShade::Blue);
}

// Given another size than it asked for (here by a client resizing it, as a tiling manager does),
// the window tells its presenter, which places the scene whole and centred on white.
TEST_F(FltkBackendTest, ResizedWindowShowsTheSceneCentredOnWhite) {
  TPresenter presenter(40, 20, 1);
  const auto window = ShowHalves(presenter, TResize::Allowed);
  const std::uint64_t xid = MappedWindow();
  ASSERT_NE(xid, 0u);
  probe_->Resize(xid, 100, 60);
  PumpUntil([&] { return presenter.WindowSize() == TSize{100, 60}; });
  // 100 x 60 holds the scene at 2 (80 x 40), with 10 pixels of white all round.
  ASSERT_EQ(presenter.WindowSize(), (TSize{100, 60}));
  // Drawn anew once the enlarged picture's lower right corner is where only it reaches.
  EXPECT_TRUE(PumpUntil([&] { return ShadeAt(*probe_, xid, 89, 49) == TShade::Blue; }))
      << "the resized window never showed the enlarged picture's corner";
  EXPECT_EQ(presenter.ShownScale(), 2);

  EXPECT_EQ(ShadeAt(*probe_, xid, 5, 30), TShade::White);
  EXPECT_EQ(ShadeAt(*probe_, xid, 50, 5), TShade::White);
  EXPECT_EQ(ShadeAt(*probe_, xid, 95, 55), TShade::White);
  EXPECT_EQ(ShadeAt(*probe_, xid, 10, 10), TShade::Red);
  EXPECT_EQ(ShadeAt(*probe_, xid, 89, 49), TShade::Blue);
}

// A main window that takes no part in the test but being closed.
class TClosingForm : public TForm {
public:
  explicit TClosingForm(TComponent& owner) : TForm(owner, Layout(), {}) {}

private:
  static TFormLayout Layout() {
    TFormLayout layout;
    layout.BorderStyle = TBorderStyle::bsSingle;
    layout.ClientWidth = 40;
    layout.ClientHeight = 20;
    return layout;
  }
};

TEST_F(FltkBackendTest, MainWindowClosedWhileABoxIsOpenEndsTheLoopOnceTheBoxIsClosed) {
  SetBackend(CreateFltkBackend());
  TApplication application(CurrentBackend());
  Application = &application;
  TClosingForm* form = nullptr;
  application.CreateForm(form);
  form->Show();
  const std::uint64_t main = MappedWindow();
  ASSERT_NE(main, 0u);
  // The player closes the main window while the box is up, then closes the box; both requests
  // reach the program while the box holds it. The player uses the suite's connection, opened
  // before: a connection opened while the box is being shown would wait for the box's server
  // grab while holding Xlib's global lock, which the box needs to finish showing.
  std::thread player([main] {
    const std::uint64_t box = probe_->AwaitViewableWindow(60.0, main);
    probe_->SendClose(main);
    if (box != 0)
      probe_->SendClose(box);
  });
  application.MessageBox("text", "caption", MB_OK);
  player.join();
  application.ProcessMessages();
  EXPECT_TRUE(application.Terminated());
  application.DestroyForms();
  Application = nullptr;
  SetBackend(nullptr);
}

// The backend hands the settings reader the X resource as the server holds it.
TEST_F(FltkBackendTest, SuppliesXftDpiAsText) {
  EXPECT_EQ(backend_->SystemSettings().FontDpi, std::optional<std::string>("192"));
}

} // namespace
