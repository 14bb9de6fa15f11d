// The FLTK backend against a real X server: a private Xvfb started per test program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "Application.h"
#include "Errors.h"
#include "FltkBackend.h"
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
    probe_ = new TXClient();
    if (probe_->Connected())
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

  // Our single top-level window as the server sees it, once it is mapped.
  static std::uint64_t MappedWindow() {
    return probe_->AwaitViewableWindow(3.0, 0, [] { backend_->PumpEvents(); });
  }

  static inline pid_t server_ = 0;
  static inline int displayNumber_ = 0;
  static inline TXClient* probe_ = nullptr;
  static inline TBackend* backend_ = nullptr; // kept for the process: FLTK cannot reopen
};

TEST_F(FltkBackendTest, FixedSizeWindowHasEqualMinimumAndMaximumAndShowsTheSurfaceInRgbOrder) {
  TNativeWindowOptions options;
  options.Caption = "テスト";
  options.ClientWidth = 40;
  options.ClientHeight = 20;
  auto window = backend_->CreateWindow(options);
  // Left half red, right half blue: a swapped channel order shows as blue on the left.
  TBitmap surface;
  surface.SetWidth(40);
  surface.SetHeight(20);
  const TPixelWriter pixels(surface);
  for (std::int32_t y = 0; y < 20; ++y)
    for (std::int32_t x = 0; x < 40; ++x) {
      std::uint8_t* pixel = pixels.ScanLine(y) + x * 3;
      pixel[0] = x < 20 ? 0 : 255; // blue
      pixel[1] = 0;
      pixel[2] = x < 20 ? 255 : 0; // red
    }
  window->Show();
  window->Present(surface);
  const std::uint64_t xid = MappedWindow();
  ASSERT_NE(xid, 0u);
  for (int i = 0; i < 20; ++i)
    backend_->PumpEvents();

  int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
  ASSERT_TRUE(probe_->SizeLimits(xid, minWidth, minHeight, maxWidth, maxHeight));
  EXPECT_EQ(minWidth, 40);
  EXPECT_EQ(maxWidth, 40);
  EXPECT_EQ(minHeight, 20);
  EXPECT_EQ(maxHeight, 20);
  EXPECT_EQ(probe_->PixelRgb(xid, 5, 10), 0xFF0000u);
  EXPECT_EQ(probe_->PixelRgb(xid, 35, 10), 0x0000FFu);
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
  TApplication application;
  Application = &application;
  SetBackend(CreateFltkBackend());
  TClosingForm* form = nullptr;
  application.CreateForm(form);
  form->Show();
  const std::uint64_t main = MappedWindow();
  ASSERT_NE(main, 0u);
  // The player closes the main window while the box is up, then closes the box; both requests
  // reach the program while the box holds it.
  std::thread player([main] {
    TXClient client;
    const std::uint64_t box = client.AwaitViewableWindow(5.0, main);
    client.SendClose(main);
    if (box != 0)
      client.SendClose(box);
  });
  application.MessageBox("text", "caption", MB_OK);
  player.join();
  application.ProcessMessages();
  EXPECT_TRUE(application.Terminated());
  application.DestroyForms();
  Application = nullptr;
  SetBackend(nullptr);
}

TEST_F(FltkBackendTest, PresentRejectsNon24BitSurfaces) {
  TNativeWindowOptions options;
  options.ClientWidth = 8;
  options.ClientHeight = 8;
  auto window = backend_->CreateWindow(options);
  TBitmap surface;
  surface.SetWidth(8);
  surface.SetHeight(8);
  surface.SetPixelFormat(TPixelFormat::pf8bit);
  EXPECT_THROW(window->Present(surface), ENotSupported);
}

} // namespace
