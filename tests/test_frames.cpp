// Whole scene frames from fixed seeds, hashed: the drawing may get faster, its pixels may not
// change. The expected hashes were taken from the straightforward renderer that drew every span.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "DenseSprite.h"
#include "PlatformFixture.h"
#include "UnitBmp.h"
#include "UnitCommon.h"

namespace {

class FramesTest : public PlatformFixture {
protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    // The sprite is opened relative to the working directory, as the program does.
    std::filesystem::current_path(PORUMINA_SOURCE_DIR);
    SceneSetup();
  }
  void TearDown() override {
    SceneFree();
    Roots.clear();
    DarkLevel = kMinLevel;
    PlatformFixture::TearDown();
  }

  // FNV-1a over `frames` frames at `level` from one seed, every pixel of every frame.
  static std::uint64_t HashOfFrames(std::int32_t level, int frames) {
    SetRandomSource(std::make_unique<TPcgRandomSource>(20261212));
    std::uint64_t hash = 14695981039346656037ULL;
    for (int f = 0; f < frames; ++f) {
      DarkLevel = level;
      SceneFrame([] {}); // the sinking draws nothing, so the frame is hashed after it
      const TVelkBitmap& scene = *BackBuffer;
      for (std::int32_t y = 0; y < scene.Height(); ++y) {
        const std::uint8_t* row = scene.ScanLine(y);
        for (std::int32_t i = 0; i < scene.BytesPerLine(); ++i)
          hash = (hash ^ row[i]) * 1099511628211ULL;
      }
    }
    return hash;
  }
};

TEST_F(FramesTest, BundledSpriteFramesKeepTheirPixels) {
  const struct {
    std::int32_t Level;
    std::uint64_t Hash;
  } cases[] = {
      {10, 0xea59e48dbf1a0638ULL}, {100, 0xb1e469e733dbc21cULL}, {300, 0x0add33ea655604c9ULL}};
  for (const auto& c : cases)
    EXPECT_EQ(HashOfFrames(c.Level, 6), c.Hash)
        << "level " << c.Level << std::hex << " hash 0x" << HashOfFrames(c.Level, 6);
}

TEST_F(FramesTest, DenseSpriteFramesKeepTheirPixels) {
  UseDenseSprite();
  ASSERT_EQ(Roots.size(), 19999u);
  // At level 300 the dense frame is all black; at level 10 the thin tendrils leave gaps.
  for (std::int32_t level : {10, 300}) {
    const std::uint64_t expected = level == 10 ? 0x9b7cc02d5c6757beULL : 0x4f2d9f141eeda325ULL;
    EXPECT_EQ(HashOfFrames(level, 2), expected)
        << "level " << level << std::hex << " hash 0x" << HashOfFrames(level, 2);
  }
}

} // namespace
