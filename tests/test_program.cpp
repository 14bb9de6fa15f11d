// The whole program, headless: start-up, frames, clicks, the end and shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <sstream>
#include <vector>

#include "Application.h"
#include "CommandLine.h"
#include "FakeMidi.h"
#include "HeadlessBackend.h"
#include "Language.h"
#include "ProgramBody.h"
#include "ProgramState.h"
#include "ScriptedRandom.h"
#include "SpriteFiles.h"
#include "UnitBmp.h"
#include "UnitCommon.h"
#include "UnitForm.h"

namespace {

const std::string kEndMessage = "せかいはふぃわくのかみにおおわれた";

// What a window shown at scale 1 puts on the screen: red, green and blue rows.
std::vector<std::uint8_t> ShownPicture(const THeadlessWindowState& window) {
  const TPresentedImage image = window.Presenter->Image();
  if (image.Rows == nullptr)
    return {};
  return std::vector<std::uint8_t>(image.Rows, image.Rows + image.RowBytes * image.Height);
}

class ProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetProgramState();
    MidiCalls.clear();
    OnMidiCall = nullptr;
  }
  void TearDown() override {
    OnMidiCall = nullptr;
    SetRandomSource(nullptr);
  }

  void UseBundledSprite() {
    std::filesystem::create_directories("dat");
    std::filesystem::copy_file(std::filesystem::path(PORUMINA_SOURCE_DIR) / "dat/fiwa.bmp",
                               "dat/fiwa.bmp");
  }

  // Runs the program; `script` is called at every pump with the pump's number (1, 2, ...).
  int RunScripted(const std::function<void(int)>& script) {
    int pump = 0;
    return RunProgram(
        [&] {
          auto made = std::make_unique<THeadlessBackend>();
          backend = made.get();
          backend->OnPump = [&] { script(++pump); };
          backend->OnDestroy = [this](THeadlessBackend& ending) {
            boxes = ending.Boxes;
            backend = nullptr;
          };
          return made;
        },
        ProgramBody);
  }

  HWND MainHandle() const { return FormMain->Handle(); }

  ScopedWorkDir dir;
  // Valid while the program runs.
  THeadlessBackend* backend = nullptr;
  // The boxes the program showed, kept after it ended.
  std::vector<THeadlessBox> boxes;
};

TEST_F(ProgramTest, StartsWithOneFrameTaskThenDrawsSpriteAndTendrilsUntilClosed) {
  UseBundledSprite();
  std::vector<std::uint8_t> shown;
  const int exitCode = RunScripted([&](int pump) {
    if (pump == 1) {
      ASSERT_EQ(Tasks.size(), 1u);
      EXPECT_EQ(Tasks[0].Proc, &SceneTick);
      EXPECT_EQ(Tasks[0].Interval, 100);
      EXPECT_EQ(Tasks[0].Name, "");
      EXPECT_EQ(Roots.size(), 854u);
      const THeadlessWindowState* window = backend->Window(MainHandle());
      ASSERT_NE(window, nullptr);
      EXPECT_TRUE(window->Shown);
      EXPECT_EQ(window->Caption, "ポルミナ");
      EXPECT_EQ(window->Presenter->AskedSize(), (TSize{400, 256}));
      EXPECT_EQ(window->Presenter->WindowSize(), (TSize{400, 256})) << "nothing asks for more";
      // A single fixed frame with a minimise button and no maximise button.
      EXPECT_FALSE(window->Resizable);
      EXPECT_FALSE(window->Maximizable);
      EXPECT_TRUE(window->Minimizable);
      EXPECT_TRUE(window->HasIcon);
      EXPECT_EQ(FormMain->PageMain->Width(), 400);
      EXPECT_TRUE(FormMain->PageMain->Visible());
      EXPECT_EQ(FormMain->PntMain->Height(), 256);
    }
    backend->Clock += 51; // a frame every second pass
    if (pump == 12) {
      shown = ShownPicture(*backend->Window(MainHandle()));
      EventQueue().Post(MainHandle(), TCloseMessage{});
    }
  });
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(boxes.empty());
  ASSERT_EQ(shown.size(), 400u * 256u * 3u);
  auto pixel = [&](int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * 400 + static_cast<std::size_t>(x)) * 3;
    return TPixel{shown[at + 2], shown[at + 1], shown[at]};
  };
  EXPECT_TRUE(SamePixel(pixel(0, 0), PixelWhite)); // far from the sprite, tendrils are short
  int black = 0, coloured = 0;
  for (int y = 56; y < 256; ++y)
    for (int x = 300; x < 400; ++x) {
      const TPixel p = pixel(x, y);
      black += SamePixel(p, PixelBlack) ? 1 : 0;
      coloured += (!SamePixel(p, PixelBlack) && !SamePixel(p, PixelWhite)) ? 1 : 0;
    }
  EXPECT_GT(black, 854);     // every root and the tendrils around them
  EXPECT_GT(coloured, 2000); // the dress and skin show through
  EXPECT_EQ(MidiCalls, (std::vector<std::string>{"SetDevice(-1,0)", "Stop", "Free"}));
  EXPECT_EQ(FormMain, nullptr);
  EXPECT_FALSE(TimerExists);
  EXPECT_FALSE(MidiExists);
}

TEST_F(ProgramTest, RepaintShowsThePanelsWhiteUntilTheNextFrame) {
  UseBundledSprite();
  bool sceneShown = false, whiteAfterRepaint = false;
  auto allWhite = [](const std::vector<std::uint8_t>& pixels) {
    return !pixels.empty() &&
           std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t b) { return b == 255; });
  };
  const int exitCode = RunScripted([&](int pump) {
    if (pump <= 3)
      backend->Clock += 101; // frames in the first passes, then the clock stands still
    if (pump == 5) {
      sceneShown = !allWhite(ShownPicture(*backend->Window(MainHandle())));
      EventQueue().Post(MainHandle(), TPaintMessage{}); // uncovered or restored
    }
    if (pump == 6) {
      whiteAfterRepaint = allWhite(ShownPicture(*backend->Window(MainHandle())));
      EventQueue().Post(MainHandle(), TCloseMessage{});
    }
  });
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(sceneShown);
  EXPECT_TRUE(whiteAfterRepaint);
}

TEST_F(ProgramTest, EveryPressOfAnyButtonRaisesTheLevelUpTo300) {
  UseBundledSprite();
  using enum TShiftFlag;
  const TMouseDownMessage presses[] = {
      {TMouseButton::mbLeft, ssLeft, 0, 0},
      {TMouseButton::mbRight, ssRight, 399, 255},
      {TMouseButton::mbMiddle, ssMiddle, 200, 100},
      {TMouseButton::mbLeft, TShiftState(ssLeft) | ssDouble, 10, 10},
      {TMouseButton::mbRight, TShiftState(ssRight) | ssShift | ssCtrl | ssDouble, 350, 200},
      {TMouseButton::mbLeft, TShiftState(ssLeft) | ssAlt, 320, 60}};
  const TMouseDownMessage leftPress{TMouseButton::mbLeft, ssLeft, 5, 5};
  std::vector<std::int32_t> levels;
  const int exitCode = RunScripted([&](int pumpNumber) {
    // The first pump comes before the program's loop has started; begin in the loop.
    const int pump = pumpNumber - 1;
    if (pump < 1)
      return;
    // The clock stands still: no frame runs, so nothing lowers the level.
    if (pump == 2)
      levels.push_back(DarkLevel); // one click before the first frame: 10 -> 11
    if (pump <= 6) {
      EventQueue().Post(MainHandle(), presses[pump - 1]);
    } else if (pump <= 16) {
      EventQueue().Post(MainHandle(), leftPress);
    } else if (pump == 17) {
      levels.push_back(DarkLevel);
      DarkLevel = 299;
      for (int i = 0; i < 3; ++i)
        EventQueue().Post(MainHandle(), leftPress);
    } else if (pump == 18) {
      levels.push_back(DarkLevel);
      EventQueue().Post(MainHandle(), TCloseMessage{});
    }
  });
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(levels, (std::vector<std::int32_t>{11, 26, 300}));
}

TEST_F(ProgramTest, LevelSinksOnlyAboveTenAndDrawsNothingAtTen) {
  // A sprite without roots: a frame draws from the generator only for the decay.
  WriteBmp("dat/fiwa.bmp", SpritePicture{100, 200, RGBColor(0, 255, 0), {{{50, 50}, clBlack}}});
  TScriptedRandomSource& random = InstallScriptedRandom({1, 0});
  std::vector<std::int32_t> levels;
  const int exitCode = RunScripted([&](int pump) {
    backend->Clock += 101; // a frame every pass
    if (pump == 4) {
      EXPECT_TRUE(random.Ranges.empty()); // three frames at level 10
      DarkLevel = 11;
    }
    if (pump >= 5 && pump <= 8)
      levels.push_back(DarkLevel);
    if (pump == 8)
      EventQueue().Post(MainHandle(), TCloseMessage{});
  });
  EXPECT_EQ(exitCode, 0);
  // The frame of pass 4 draws 1 (stays at 11), the next draws 0 (sinks to 10), later frames
  // draw nothing.
  EXPECT_EQ(levels, (std::vector<std::int32_t>{11, 10, 10, 10}));
  EXPECT_EQ(random.Ranges, (std::vector<std::int32_t>{3, 3}));
  // Start-up seeded the generator once, from the time of day: 12:00:00.000.
  EXPECT_EQ(random.Seeds, std::vector<std::uint32_t>{43200000});
}

TEST_F(ProgramTest, ClickOnAnAllBlackSceneShowsTheEndThenCloses) {
  UseBundledSprite();
  bool terminatedWhileShown = true;
  std::int32_t levelWhileShown = 0;
  const int exitCode = RunScripted([&](int pump) {
    if (pump == 2) {
      DarkLevel = 123;
      BackBuffer->Fill(PixelBlack);
      // Clicks queued behind the one that ends the game must not show the end again.
      for (int i = 0; i < 3; ++i)
        EventQueue().Post(MainHandle(),
                          TMouseDownMessage{TMouseButton::mbRight, TShiftFlag::ssRight, 1, 1});
      backend->OnMessageBox = [&](const THeadlessBox&) {
        terminatedWhileShown = Application->Terminated();
        levelWhileShown = DarkLevel;
      };
    }
    ASSERT_LT(pump, 50) << "the end did not close the program";
  });
  EXPECT_EQ(exitCode, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, kEndMessage);
  EXPECT_EQ(boxes[0].Caption, "ポルミナ");
  EXPECT_EQ(boxes[0].Icon, TBoxIcon::None);
  EXPECT_FALSE(terminatedWhileShown);
  EXPECT_EQ(levelWhileShown, 123);
  EXPECT_EQ(DarkLevel, 123);
}

// A close may come at any moment once the window is up: before the loop's deferred start (the
// first pump, while WM_STARTLOOP still waits in the queue), in the loop's first pass, after
// frames, or while the end box holds the loop. Each must end the program with 0 and the same
// shut-down: scene, MIDI handle, scheduler.
TEST_F(ProgramTest, CloseAtAnyStageEndsWithZeroAndTheSameShutDown) {
  UseBundledSprite();
  struct Case {
    const char* stage;
    int closeAt;      // the pump that delivers the close; 0: none, the end box delivers it
    bool loopStarted; // whether the loop has started by then
  } cases[] = {
      {"before the loop's deferred start", 1, false},
      {"in the loop's first pass", 2, true},
      {"after the first frames", 4, true},
      {"while the end box is open", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    ResetProgramState();
    MidiCalls.clear();
    std::vector<std::string> stateAtMidiCalls;
    OnMidiCall = [&](const std::string& call) {
      stateAtMidiCalls.push_back(call + (BackBuffer ? " scene" : " no-scene") +
                                 (TimerExists ? " timer" : " no-timer"));
    };
    std::optional<bool> startLoopWaiting;
    const int exitCode = RunScripted([&](int pump) {
      backend->Clock += 60; // a frame every second pass
      if (pump == c.closeAt) {
        startLoopWaiting = EventQueue().HasPending();
        EventQueue().Post(MainHandle(), TCloseMessage{});
      }
      if (c.closeAt == 0 && pump == 2) {
        BackBuffer->Fill(PixelBlack);
        EventQueue().Post(MainHandle(), TMouseDownMessage{});
        backend->OnMessageBox = [&](const THeadlessBox&) {
          startLoopWaiting = false;
          EventQueue().Post(MainHandle(), TCloseMessage{});
        };
      }
      ASSERT_LT(pump, 20) << "the close was lost";
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(startLoopWaiting, std::optional<bool>(!c.loopStarted)) << "the close was delivered";
    EXPECT_EQ(boxes.size(), c.closeAt == 0 ? 1u : 0u);
    EXPECT_EQ(stateAtMidiCalls,
              (std::vector<std::string>{"SetDevice(-1,0) no-scene no-timer", "Stop no-scene timer",
                                        "Free no-scene timer"}));
    EXPECT_FALSE(TimerExists);
    EXPECT_FALSE(MidiExists);
    EXPECT_EQ(FormMain, nullptr);
  }
}

// With the switch on, every pass of the program's loop waits for the next frame; the test's pump
// lets each wait run its full course.
TEST_F(ProgramTest, LowPowerSwitchMakesEveryPassWaitForTheNextFrame) {
  UseBundledSprite();
  setenv("PORUMINA_LOW_POWER", "1", 1);
  testing::internal::CaptureStderr();
  std::size_t waitsSeen = 0;
  int presentsAtClose = 0;
  std::vector<std::optional<std::uint32_t>> waits;
  const int exitCode = RunScripted([&](int pump) {
    ASSERT_LT(pump, 100) << "the close did not end the program";
    if (backend->Waits.size() == waitsSeen)
      return;
    waitsSeen = backend->Waits.size();
    backend->Clock += backend->Waits.back().value_or(0);
    if (waitsSeen == 10) {
      presentsAtClose = backend->Window(MainHandle())->PresentCount;
      waits = backend->Waits;
      EventQueue().Post(MainHandle(), TCloseMessage{});
    }
  });
  unsetenv("PORUMINA_LOW_POWER");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(boxes.empty());
  // The start-up paint, then the frames of 1101, 1202, ... 1909 (the task was registered at
  // 1000): one every 101 ms, each after a wait for exactly that long.
  EXPECT_EQ(presentsAtClose, 10);
  EXPECT_EQ(waits, (std::vector<std::optional<std::uint32_t>>(10, 101)));
}

// Settings that cannot be used are each reported once, in one format, at start-up, and the
// program runs as if they were not set.
TEST_F(ProgramTest, UnusableSettingsAreReportedOnceEachAndTheDefaultsRun) {
  UseBundledSprite();
  setenv("PORUMINA_LOW_POWER", "on", 1);
  setenv("PORUMINA_SCALE", "5", 1);
  testing::internal::CaptureStderr();
  bool waited = false;
  TSize windowSize;
  const int exitCode = RunScripted([&](int pump) {
    waited = waited || !backend->Waits.empty();
    backend->Clock += 51;
    if (pump == 8) {
      windowSize = backend->Window(MainHandle())->Presenter->WindowSize();
      EventQueue().Post(MainHandle(), TCloseMessage{});
    }
  });
  unsetenv("PORUMINA_LOW_POWER");
  unsetenv("PORUMINA_SCALE");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "porumina: PORUMINA_SCALE=\"5\" is not a valid value (a whole number from 1 to 4); "
            "using scale 1\n"
            "porumina: PORUMINA_LOW_POWER=\"on\" is not a valid value (1: the low-power loop; 0 or "
            "empty: the default loop); using the default loop\n");
  EXPECT_EQ(exitCode, 0);
  EXPECT_FALSE(waited);
  EXPECT_EQ(windowSize, (TSize{400, 256}));
}

// On a dense screen the program's window asks for twice its size and shows every scene pixel as
// a 2 x 2 block, while the program itself sees the same 400 x 256 scene and presses.
TEST_F(ProgramTest, ScaleTwoEnlargesTheWindowAndItsPictureNotTheScene) {
  UseBundledSprite();
  setenv("PORUMINA_SCALE", "2", 1);
  std::vector<std::int32_t> levels;
  bool blocksMatch = false;
  TSize windowSize;
  const int exitCode = RunScripted([&](int pump) {
    const THeadlessWindowState* window = backend->Window(MainHandle());
    if (pump <= 3)
      backend->Clock += 101;
    if (pump == 4) {
      windowSize = window->Presenter->WindowSize();
      const TBitmap& scene = FormMain->Surface();
      const TPresentedImage image = window->Presenter->Image();
      blocksMatch = image.Width == 800 && image.Height == 512;
      for (std::int32_t y = 0; blocksMatch && y < image.Height; ++y)
        for (std::int32_t x = 0; blocksMatch && x < image.Width; ++x) {
          const std::uint8_t* shown = image.Rows + image.RowBytes * y + 3 * x;
          const std::uint8_t* source = scene.ScanLine(y / 2) + 3 * (x / 2);
          blocksMatch = shown[0] == source[2] && shown[1] == source[1] && shown[2] == source[0];
        }
      levels.push_back(DarkLevel);
      backend->PressAt(MainHandle(), 799, 511); // the last block: scene pixel (399, 255)
    }
    if (pump == 5) {
      levels.push_back(DarkLevel);
      EventQueue().Post(MainHandle(), TCloseMessage{});
    }
  });
  unsetenv("PORUMINA_SCALE");
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(windowSize, (TSize{800, 512}));
  EXPECT_TRUE(blocksMatch);
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[1], levels[0] + 1);
  EXPECT_EQ(FormMain, nullptr);
}

TEST_F(ProgramTest, FailedSceneSetUpShowsTheErrorAndFreesWhatExistsInOrder) {
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* phrase;
    TLanguage language = TLanguage::English;
  } cases[] = {
      {"missing", [] {}, "cannot open the file dat/fiwa.bmp: file not found"},
      {"missing, in Japanese", [] {}, "ファイル dat/fiwa.bmp を開けません: ファイルが見つかりません",
       TLanguage::Japanese},
      {"too narrow",
       [] {
         WriteBmp("dat/fiwa.bmp", SpritePicture{99, 200, RGBColor(0, 255, 0), {}});
       },
       "width 99, height 200"},
      {"too narrow, in Japanese",
       [] {
         WriteBmp("dat/fiwa.bmp", SpritePicture{99, 200, RGBColor(0, 255, 0), {}});
       },
       "スプライトが小さすぎます (幅 99, 高さ 200; 幅 100, 高さ 200 以上が必要です)",
       TLanguage::Japanese},
      {"not a bitmap",
       [] {
         std::filesystem::create_directories("dat");
         std::ofstream("dat/fiwa.bmp") << "GIF89a";
       },
       "dat/fiwa.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The caption is the program's title, the same in every language.
    const TLanguageScope language(c.language);
    std::filesystem::remove_all("dat");
    c.make();
    MidiCalls.clear();
    std::vector<std::string> stateAtMidiCalls;
    OnMidiCall = [&](const std::string& call) {
      stateAtMidiCalls.push_back(call + (BackBuffer ? " scene" : " no-scene") +
                                 (TimerExists ? " timer" : " no-timer"));
    };
    bool pumped = false;
    const int exitCode = RunScripted([&](int) { pumped = true; });
    EXPECT_EQ(exitCode, 1);
    EXPECT_FALSE(pumped); // the window was never shown, the loop never ran
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].Text.find(c.phrase), std::string::npos) << boxes[0].Text;
    EXPECT_EQ(boxes[0].Caption, "ポルミナ");
    EXPECT_EQ(boxes[0].Icon, TBoxIcon::Stop);
    // Scene first, then the MIDI handle, then the scheduler.
    EXPECT_EQ(stateAtMidiCalls,
              (std::vector<std::string>{"SetDevice(-1,0) no-scene no-timer", "Stop no-scene timer",
                                        "Free no-scene timer"}));
    EXPECT_FALSE(TimerExists);
    EXPECT_FALSE(MidiExists);
    EXPECT_TRUE(Tasks.empty());
    EXPECT_EQ(FormMain, nullptr);
  }
}

// The command line is answered before any window or backend exists: without arguments the toy
// starts; --help and --version answer on standard output; anything else is a usage error.
TEST(CommandLine, AnswersHelpVersionAndMisuseInTheLocalesLanguage) {
  const struct {
    const char* what;
    std::vector<const char*> args;
    TLanguage language;
    std::optional<int> exitCode;
    const char* out;
    const char* err;
  } cases[] = {
      {"no arguments", {}, TLanguage::English, std::nullopt, "", ""},
      {"--help", {"--help"}, TLanguage::English, 0, "Usage: porumina [--help | --version]\n", ""},
      {"--help in Japanese", {"--help"}, TLanguage::Japanese, 0,
       "使い方: porumina [--help | --version]\n", ""},
      {"--version", {"--version"}, TLanguage::English, 0, "porumina " PORUMINA_VERSION "\n", ""},
      {"--version in Japanese", {"--version"}, TLanguage::Japanese, 0,
       "porumina " PORUMINA_VERSION "\n", ""},
      {"unknown option", {"--fullscreen"}, TLanguage::English, 2, "",
       "porumina: unknown argument: --fullscreen\nUsage: porumina [--help | --version]\n"},
      {"unknown option in Japanese", {"-x"}, TLanguage::Japanese, 2, "",
       "porumina: 不明な引数です: -x\n使い方: porumina [--help | --version]\n"},
      {"a file", {"dat/fiwa.bmp"}, TLanguage::English, 2, "",
       "porumina: unknown argument: dat/fiwa.bmp\n"},
      {"--help with more", {"--help", "extra"}, TLanguage::English, 2, "",
       "porumina: unknown argument: extra\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TLanguageScope language(c.language);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(AnswerCommandLine(c.args, out, err), c.exitCode);
    // Whole texts where they are short; the help's first line, which names the options.
    EXPECT_EQ(out.str().substr(0, std::string(c.out).size()), c.out);
    EXPECT_EQ(out.str().empty(), std::string(c.out).empty());
    EXPECT_EQ(err.str().substr(0, std::string(c.err).size()), c.err);
    EXPECT_EQ(err.str().empty(), std::string(c.err).empty());
  }
}

} // namespace
