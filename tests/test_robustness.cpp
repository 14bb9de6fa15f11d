// Bad picture files: the fuzzers' corpus and crash inputs replayed through the scene's loading
// path, and broken sprite files through the whole start-up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Application.h"
#include "Errors.h"
#include "HeadlessBackend.h"
#include "ProgramBody.h"
#include "ProgramState.h"
#include "SavedInputs.h"
#include "SpriteEntry.h"
#include "SpriteFiles.h"
#include "UnitBmp.h"
#include "UnitCommon.h"
#include "UnitForm.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFuzzDir = fs::path(PORUMINA_SOURCE_DIR) / "fuzz";

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// ---- The fuzzers' inputs ----

struct ReplayTally {
  int loaded = 0;
  int refused = 0;
};

// Loads every file under `folder` as a sprite of `kind`; each must load or be refused with a
// platform error that names the file.
ReplayTally Replay(const fs::path& folder, TSpriteFileKind kind, const fs::path& scratch) {
  ReplayTally tally;
  const std::string path = (scratch / ("sprite" + EndingFor(kind))).string();
  for (const fs::path& input : SavedInputsIn(folder)) {
    SCOPED_TRACE(input.string());
    fs::copy_file(input, path, fs::copy_options::overwrite_existing);
    try {
      LoadAsSceneSprite(path);
      ++tally.loaded;
    } catch (const EPlatformError& error) {
      ++tally.refused;
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    } catch (const std::exception& error) {
      ADD_FAILURE() << "escaped as a non-platform error: " << error.what();
    }
    EXPECT_EQ(Sprite.get(), nullptr);
    EXPECT_EQ(BackBuffer.get(), nullptr);
  }
  return tally;
}

TEST(FuzzReplay, EverySeedAndCrashInputLoadsOrIsRefusedNamingTheFile) {
  const ScopedWorkDir dir;
  const struct {
    const char* name;
    TSpriteFileKind kind;
  } kinds[] = {{"bmp", TSpriteFileKind::Bmp}, {"jpeg", TSpriteFileKind::Jpeg}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const ReplayTally seeds = Replay(kFuzzDir / "corpus" / kind.name, kind.kind, dir.Path());
    // The corpus must reach the whole path, past the size check and the root scan.
    EXPECT_GT(seeds.loaded, 0);
    EXPECT_GT(seeds.loaded + seeds.refused, 5) << "corpus folder missing or nearly empty";
    Replay(kFuzzDir / "crashes" / kind.name, kind.kind, dir.Path());
  }
}

// ---- Broken sprite files through the whole start-up ----

// A 24-bit bottom-up BMP of 100 x 200 with pure-red roots.
std::vector<std::uint8_t> ValidSpriteBytes() {
  return SpriteBmpBytes(
      SpritePicture{100, 200, RGBColor(0, 255, 0), {{{10, 10}, RGBColor(255, 0, 0)}}});
}

// A 100 x 200 RLE8 header and two-colour palette (green, red) followed by `stream`.
std::vector<std::uint8_t> Rle8SpriteBytes(const std::vector<std::uint8_t>& stream) {
  TBmp bmp;
  bmp.Width = 100;
  bmp.Height = 200;
  bmp.BitCount = 8;
  bmp.Compression = 1;
  bmp.ColorsUsed = 2;
  bmp.Palette = {TBgr{0, 255, 0}, TBgr{0, 0, 255}};
  bmp.PixelData = stream;
  return BmpBytes(bmp);
}

// Everything under the working folder: path -> (type, size, modification time).
using FolderState = std::map<std::string, std::tuple<int, std::uintmax_t, std::int64_t>>;

FolderState StateOf(const fs::path& root) {
  FolderState state;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat info {};
    ::lstat(entry.path().c_str(), &info);
    state[entry.path().string()] = {static_cast<int>(info.st_mode), info.st_size,
                                    info.st_mtim.tv_sec * 1'000'000'000 + info.st_mtim.tv_nsec};
  }
  return state;
}

class BadSpriteStartTest : public ::testing::Test {
protected:
  void SetUp() override { ResetProgramState(); }

  // Starts the program; a start-up that unexpectedly succeeds is closed at the first pump.
  int Start() {
    pumped = false;
    boxes.clear();
    return RunProgram(
        [this] {
          auto backend = std::make_unique<THeadlessBackend>();
          backend->OnPump = [this] {
            pumped = true;
            EventQueue().Post(FormMain->Handle(), TCloseMessage{});
          };
          backend->OnDestroy = [this](THeadlessBackend& ending) { boxes = ending.Boxes; };
          return backend;
        },
        ProgramBody);
  }

  ScopedWorkDir dir;
  bool pumped = false;
  std::vector<THeadlessBox> boxes;
};

TEST_F(BadSpriteStartTest, EveryBrokenSpriteEndsStartUpWithOneErrorBoxNamingFileAndFault) {
  const std::string sprite = "dat/fiwa.bmp";
  const auto write = [sprite](const std::vector<std::uint8_t>& bytes) {
    return [sprite, bytes] { WriteFileBytes(sprite, bytes); };
  };
  const auto sized = [sprite](std::int32_t width, std::int32_t height) {
    return [sprite, width, height] {
      WriteBmp(sprite, SpritePicture{width, height, RGBColor(0, 255, 0), {}});
    };
  };
  // Headers alone: the claimed size is refused before any pixel is looked for.
  const auto headerClaiming = [](std::uint32_t width, std::uint32_t height) {
    TBmp bmp;
    bmp.Width = static_cast<std::int32_t>(width);
    bmp.Height = static_cast<std::int32_t>(height);
    return BmpBytes(bmp);
  };
  const std::vector<std::uint8_t> valid = ValidSpriteBytes();
  const std::vector<std::uint8_t> jpeg = ReadBytes(kFuzzDir / "corpus/jpeg/sprite-100x200.jpg");
  ASSERT_FALSE(jpeg.empty());

  const struct Case {
    const char* what;
    std::function<void()> make;
    std::string fault;
    bool needsUnprivileged = false;
  } cases[] = {
      // A start from the wrong folder: the message says which folder was looked in.
      {"missing", [] { fs::create_directories("dat"); },
       ": file not found (looked for it from the working folder "},
      {"a directory", [sprite] { fs::create_directories(sprite); },
       ": it is a folder"},
      {"unreadable",
       [sprite, valid] {
         WriteFileBytes(sprite, valid);
         fs::permissions(sprite, fs::perms::none);
       },
       ": permission denied", true},
      {"empty", write({}), "the file does not start with \"BM\""},
      {"not a BMP", write({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}),
       "the file does not start with \"BM\""},
      {"a JPEG named .bmp", write(jpeg), "the file does not start with \"BM\""},
      {"file header cut short", write({valid.begin(), valid.begin() + 12}),
       "the header is cut short"},
      {"info header cut short", write({valid.begin(), valid.begin() + 40}),
       "the header is cut short"},
      {"pixel data cut short", write({valid.begin(), valid.begin() + 54 + 300 * 100}),
       "the pixel data is cut short"},
      {"2^31 x 2^31 pixels", write(headerClaiming(0x80000000u, 0x80000000u)),
       "invalid width -2147483648"},
      {"2^31-1 x 2^31-1 pixels", write(headerClaiming(0x7FFFFFFFu, 0x7FFFFFFFu)),
       "the picture is too large (2147483647 x 2147483647;"},
      {"99 x 200", sized(99, 200), "the sprite is too small (width 99, height 200;"},
      {"100 x 199", sized(100, 199), "the sprite is too small (width 100, height 199;"},
      {"1 x 1", sized(1, 1), "the sprite is too small (width 1, height 1;"},
      // A run, then a literal group of 200 bytes of which only 3 are in the file.
      {"RLE stream past the end", write(Rle8SpriteBytes({100, 0, 0, 200, 1, 1, 1})),
       "the RLE data is cut short"},
      {"RLE stream without its end mark", write(Rle8SpriteBytes({100, 0, 0, 0, 100, 1})),
       "the RLE data is cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsUnprivileged && geteuid() == 0) {
      std::printf("skipped \"%s\": permissions do not stop root\n", c.what);
      continue;
    }
    fs::remove_all("dat");
    c.make();
    const FolderState before = StateOf(dir.Path());

    EXPECT_EQ(Start(), 1);

    EXPECT_FALSE(pumped); // the window never showed, the loop never ran
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, "ポルミナ");
    EXPECT_EQ(boxes[0].Icon, TBoxIcon::Stop);
    EXPECT_NE(boxes[0].Text.find(sprite), std::string::npos) << boxes[0].Text;
    EXPECT_NE(boxes[0].Text.find(c.fault), std::string::npos) << boxes[0].Text;
    EXPECT_EQ(StateOf(dir.Path()), before);
    EXPECT_EQ(FormMain, nullptr);
    EXPECT_EQ(Sprite.get(), nullptr);
    EXPECT_FALSE(TimerExists);
    EXPECT_FALSE(MidiExists);
    if (fs::exists(sprite))
      fs::permissions(sprite, fs::perms::owner_all, fs::perm_options::add);
  }
}

} // namespace
