// The darkness scene: roots, tendrils, the frame and their random draws, with nothing but the
// scene library: no window, no backend.
#include <gtest/gtest.h>

#include <deque>
#include <numbers>
#include <string>
#include <vector>

#include "ScriptedRandom.h"
#include "SpriteFiles.h"
#include "UnitBmp.h"

namespace {

constexpr TColor kKey = RGBColor(0, 255, 0);
constexpr TColor kRed = RGBColor(255, 0, 0);

class SceneTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetRandomSource(nullptr);
    DarkLevel = 10;
    Roots.clear();
  }
  void TearDown() override {
    SceneFree();
    Roots.clear();
    DarkLevel = 10;
    SetRandomSource(nullptr);
  }
  // A white scene with a black pen, as set-up leaves it, without a sprite.
  void MakeScene() {
    BackBuffer = std::make_unique<TVelkBitmap>();
    BackBuffer->Allocate(400, 256, PixelWhite);
    BackBuffer->Canvas().Pen.Color = clBlack;
  }
  std::int32_t BlackPixels() const {
    std::int32_t count = 0;
    for (std::int32_t y = 0; y < 256; ++y)
      for (std::int32_t x = 0; x < 400; ++x)
        count += SamePixel(BackBuffer->FRows[y][x], PixelBlack) ? 1 : 0;
    return count;
  }
};

TEST_F(SceneTest, SetUpCollectsRootsInRowMajorOrderAndBlackensThem) {
  ScopedWorkDir dir;
  WriteBmp("dat/fiwa.bmp", SpritePicture{100,
                                         200,
                                         kKey,
                                         {{{5, 0}, kRed},
                                          {{2, 1}, kRed},
                                          {{1, 1}, kRed},
                                          {{3, 3}, RGBColor(254, 0, 0)}, // near reds stay
                                          {{4, 3}, RGBColor(255, 0, 1)},
                                          {{6, 3}, RGBColor(255, 1, 0)}}});
  SceneSetup();
  EXPECT_EQ(Roots, (std::vector<TRootPoint>{{5, 0}, {1, 1}, {2, 1}}));
  for (const TRootPoint& root : Roots)
    EXPECT_TRUE(SamePixel(Sprite->FRows[root.Y][root.X], PixelBlack));
  EXPECT_TRUE(SamePixel(Sprite->FRows[3][3], TPixel{0, 0, 254}));
  EXPECT_TRUE(SamePixel(Sprite->FRows[3][4], TPixel{1, 0, 255}));
  EXPECT_TRUE(SamePixel(Sprite->FRows[3][6], TPixel{0, 1, 255}));
  // The key colour turned black in the sprite.
  EXPECT_TRUE(SamePixel(Sprite->FRows[0][0], PixelBlack));
  // The scene starts white with a black pen, and the level is untouched.
  EXPECT_EQ(BlackPixels(), 0);
  EXPECT_EQ(BackBuffer->Canvas().Pen.Color, clBlack);
  EXPECT_EQ(DarkLevel, 10);
}

TEST_F(SceneTest, RedsOutsideTheScanAreaOrKeyedAwayAreNoRoots) {
  ScopedWorkDir dir;
  WriteBmp("dat/fiwa.bmp",
           SpritePicture{120, 220, kKey, {{{100, 5}, kRed}, {{5, 200}, kRed}, {{99, 199}, kRed}}});
  SceneSetup();
  EXPECT_EQ(Roots, (std::vector<TRootPoint>{{99, 199}}));
  EXPECT_TRUE(SamePixel(Sprite->FRows[5][100], PixelRed));
  EXPECT_TRUE(SamePixel(Sprite->FRows[200][5], PixelRed));
  SceneFree();

  // A red top-left pixel makes red the key colour: every red pixel turns black before the scan.
  WriteBmp("dat/fiwa.bmp", SpritePicture{100, 200, kRed, {{{10, 10}, kKey}}});
  SceneSetup();
  EXPECT_TRUE(Roots.empty());
}

TEST_F(SceneTest, SpriteSmallerThanTheScanAreaIsRefusedNamingFileAndSizes) {
  ScopedWorkDir dir;
  for (auto [width, height] : {std::pair{99, 200}, std::pair{100, 199}, std::pair{1, 1}}) {
    WriteBmp("dat/fiwa.bmp", SpritePicture{width, height, kKey, {}});
    try {
      SceneSetup();
      FAIL() << width << " x " << height << " was accepted";
    } catch (const EInvalidGraphic& error) {
      const std::string text = error.what();
      EXPECT_NE(text.find("dat/fiwa.bmp"), std::string::npos) << text;
      EXPECT_NE(text.find("width " + std::to_string(width)), std::string::npos) << text;
      EXPECT_NE(text.find("height " + std::to_string(height)), std::string::npos) << text;
    }
    EXPECT_TRUE(Roots.empty());
  }
}

TEST_F(SceneTest, RandomRoundRoundsTheLevelOverTen) {
  struct Case {
    std::int32_t level, draw, expected;
  } cases[] = {{10, 0, 1},   {10, 9, 1},   {15, 4, 1},   {15, 5, 2}, {297, 2, 29},
               {297, 3, 30}, {300, 0, 30}, {300, 9, 30}, {11, 8, 1}, {11, 9, 2}};
  for (const Case& c : cases) {
    DarkLevel = c.level;
    TScriptedRandomSource& random = InstallScriptedRandom({c.draw});
    EXPECT_EQ(RandomRound(10), c.expected) << "level " << c.level << " draw " << c.draw;
    EXPECT_EQ(random.Ranges, std::vector<std::int32_t>{10});
  }
}

TEST_F(SceneTest, TurnWrapsTheHeadingIntoMinusPiToPi) {
  EXPECT_NEAR(TurnHeading(3.2f, 50), 3.2 - 2 * std::numbers::pi, 1e-6);
  EXPECT_NEAR(TurnHeading(-3.3f, 50), -3.3 + 2 * std::numbers::pi, 1e-6);
  EXPECT_FLOAT_EQ(TurnHeading(1.0f, 50), 1.0f);
  EXPECT_NEAR(TurnHeading(0.0f, 100), std::numbers::pi / 10, 1e-6);
  EXPECT_NEAR(TurnHeading(0.0f, 0), -std::numbers::pi / 10, 1e-6);
}

// A line as the recording below notes it down.
std::string LineText(TPoint from, TPoint to) {
  return std::to_string(from.X) + "," + std::to_string(from.Y) + " - " + std::to_string(to.X) +
         "," + std::to_string(to.Y);
}

// Notes down what a walk reports, in order.
class TRecordingSink final : public TTendrilSink {
public:
  void BeginTendril(std::int32_t width) override {
    calls.push_back("width " + std::to_string(width));
  }
  void Segment(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) override {
    calls.push_back(LineText({x0, y0}, {x1, y1}));
  }
  std::vector<std::string> calls;
};

// One tendril from a scene point with scripted draws: the ranges it draws from, the lines the walk
// reports, and what drawing it leaves on the scene.
struct TendrilCase {
  const char* name;
  std::int32_t level;
  TPoint start;
  std::deque<std::int32_t> script;
  std::vector<std::int32_t> ranges;
  std::vector<std::string> lines; // "width w", then "x0,y0 - x1,y1" for each line
  std::int32_t penWidth;
  std::vector<TPoint> black; // scene pixels the drawing must blacken
};

enum class TStart { Inside, Outside };

// A level-10 tendril from `start` with the draws 0, 5, 50, 0. Inside the scene it draws one line,
// two left and one up as in the first case below, and stops. Outside, only its pen width and
// first heading are drawn and nothing reaches the picture.
TendrilCase EdgeCase(const char* name, TPoint start, TStart where) {
  if (where == TStart::Outside)
    return {name, 10, start, {0, 5, 50, 0}, {10, 10}, {"width 2"}, 2, {}};
  const TPoint end{start.X - 2, start.Y - 1};
  TendrilCase inside{name, 10, start, {0, 5, 50, 0}, {10, 10, 101, 20}, {"width 2"}, 2, {start}};
  inside.lines.push_back(LineText(start, end));
  return inside;
}

const TendrilCase kTendrilCases[] = {
    // Pen width draw, a = h = 5, no turn, then stop: truncated toward zero, not rounded.
    {"FirstSegmentAlongTheBaseHeadingEndsTwoLeftOneUp",
     10,
     {200, 100},
     {3, 5, 50, 0},
     {10, 10, 101, 20},
     {"width 2", "200,100 - 198,99"},
     2,
     {{200, 100}, {198, 99}}},
    // The bounds test comes before each turn: see EdgeCase.
    EdgeCase("StartInsideAtTheRightEdge", {399, 100}, TStart::Inside),
    EdgeCase("StartPastTheRightEdge", {400, 100}, TStart::Outside),
    EdgeCase("StartPastTheLeftEdge", {-1, 100}, TStart::Outside),
    EdgeCase("StartInsideAtTheBottomEdge", {200, 255}, TStart::Inside),
    EdgeCase("StartPastTheBottomEdge", {200, 256}, TStart::Outside),
    EdgeCase("StartPastTheTopEdge", {200, -1}, TStart::Outside),
    EdgeCase("StartInsideAtTheCorner", {0, 0}, TStart::Inside),
    // Level 50, a = 0: heading 1.2pi - 25/40, just past pi, wraps to point left. It goes on after
    // the first segment (15 >= 10); the bounds test then ends it before a turn. The segment
    // leaving the scene is drawn clipped.
    {"SegmentLeavingTheSceneIsDrawnClippedAndEndsTheTendril",
     50,
     {1, 128},
     {0, 0, 50, 15},
     {10, 50, 101, 60},
     {"width 6", "1,128 - -1,128"},
     6,
     {{1, 128}, {0, 128}}},
    // At level 10 a tendril that always goes on has six segments of 3 .. 8 pixels along the base
    // heading, each one longer.
    {"AtLevelTenATendrilHasAtMostSixGrowingSegments",
     10,
     {380, 250},
     {9, 5, 50, 19, 50, 19, 50, 19, 50, 19, 50, 19, 50, 19},
     {10, 10, 101, 20, 101, 20, 101, 20, 101, 20, 101, 20, 101, 20},
     {"width 2", "380,250 - 378,249", "378,249 - 375,247", "375,247 - 371,245", "371,245 - 367,242",
      "367,242 - 362,238", "362,238 - 356,234"},
     2,
     {{380, 250}, {356, 234}}},
};

void PrintTo(const TendrilCase& c, std::ostream* out) {
  *out << c.name;
}

class TendrilTest : public SceneTest, public ::testing::WithParamInterface<TendrilCase> {};

TEST_P(TendrilTest, WalkAndDrawingFollowTheDraws) {
  const TendrilCase& c = GetParam();
  DarkLevel = c.level;
  MakeScene();
  TScriptedRandomSource& walked = InstallScriptedRandom(c.script);
  TRecordingSink sink;
  WalkTendril(c.start.X, c.start.Y, sink);
  EXPECT_EQ(walked.Ranges, c.ranges);
  EXPECT_EQ(sink.calls, c.lines);
  EXPECT_EQ(BlackPixels(), 0); // the walk alone draws nothing

  // Drawn as a frame draws it: from a root, which lies in the sprite's own pixels.
  Roots = {TRootPoint{c.start.X - kSpriteLeft, c.start.Y - kSpriteTop}};
  TScriptedRandomSource& drawn = InstallScriptedRandom(c.script);
  DrawAllTendrils();
  EXPECT_EQ(drawn.Ranges, c.ranges);
  EXPECT_EQ(BackBuffer->Canvas().Pen.Width, c.penWidth);
  const bool drewALine = c.lines.size() > 1;
  if (drewALine) {
    EXPECT_GT(BlackPixels(), 0);
  } else {
    EXPECT_EQ(BlackPixels(), 0);
  }
  for (const TPoint& p : c.black)
    EXPECT_TRUE(SamePixel(BackBuffer->FRows[p.Y][p.X], PixelBlack)) << p.X << "," << p.Y;
}

INSTANTIATE_TEST_SUITE_P(Table, TendrilTest, ::testing::ValuesIn(kTendrilCases),
                         [](const ::testing::TestParamInfo<TendrilCase>& param) {
                           return std::string(param.param.name);
                         });

// Every root's tendril in the order of Roots, each starting at its root's place in the scene.
struct AllTendrilsCase {
  const char* name;
  std::vector<TRootPoint> roots;
  std::deque<std::int32_t> script;
  std::vector<std::int32_t> ranges;
  std::vector<std::string> lines;
  std::int32_t penWidth; // the pen's width after drawing: the last tendril's
  std::vector<TPoint> black;
};

const AllTendrilsCase kAllTendrilsCases[] = {
    // No roots: nothing drawn, and nothing drawn from the generator; the pen keeps its width.
    {"NoRootsDrawNoNumbers", {}, {}, {}, {}, 1, {}},
    // First segments along the base heading, 3 pixels long, from the sprite's corners at (300, 56)
    // and (399, 255): 55 / 10 + (0 + 5) / 10 + 1 = 6, then 55 / 10 + (9 + 5) / 10 + 1 = 7.
    {"TwoRootsInTheirOrder",
     {{0, 0}, {99, 199}},
     {0, 27, 50, 0, 9, 27, 50, 0},
     {10, 55, 101, 65, 10, 55, 101, 65},
     {"width 6", "300,56 - 298,55", "width 7", "399,255 - 397,254"},
     7,
     {{300, 56}, {399, 255}}},
};

void PrintTo(const AllTendrilsCase& c, std::ostream* out) {
  *out << c.name;
}

class AllTendrilsTest : public SceneTest, public ::testing::WithParamInterface<AllTendrilsCase> {};

TEST_P(AllTendrilsTest, FollowTheRootsAndTheirDrawsInOrder) {
  const AllTendrilsCase& c = GetParam();
  DarkLevel = 55;
  MakeScene();
  Roots = c.roots;
  TScriptedRandomSource& walked = InstallScriptedRandom(c.script);
  TRecordingSink sink;
  WalkAllTendrils(sink);
  EXPECT_EQ(walked.Ranges, c.ranges);
  EXPECT_EQ(sink.calls, c.lines);
  EXPECT_EQ(BlackPixels(), 0);

  TScriptedRandomSource& drawn = InstallScriptedRandom(c.script);
  DrawAllTendrils();
  EXPECT_EQ(drawn.Ranges, c.ranges);
  EXPECT_EQ(BackBuffer->Canvas().Pen.Width, c.penWidth);
  EXPECT_EQ(BlackPixels() > 0, !c.black.empty());
  for (const TPoint& p : c.black)
    EXPECT_TRUE(SamePixel(BackBuffer->FRows[p.Y][p.X], PixelBlack)) << p.X << "," << p.Y;
}

INSTANTIATE_TEST_SUITE_P(Table, AllTendrilsTest, ::testing::ValuesIn(kAllTendrilsCases),
                         [](const ::testing::TestParamInfo<AllTendrilsCase>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(SceneTest, FrameDrawsShowsThenLetsTheLevelSink) {
  ScopedWorkDir dir;
  // No roots: the frame's only draw is the sinking's. The black pixel lands on (350, 106).
  WriteBmp("dat/fiwa.bmp", SpritePicture{100, 200, kKey, {{{50, 50}, clBlack}}});
  SceneSetup();
  struct Case {
    std::int32_t level;
    std::deque<std::int32_t> script;
    std::vector<std::int32_t> ranges;
    std::int32_t levelAfter;
  } cases[] = {
      {11, {0}, {3}, 10},   {11, {1}, {3}, 11}, {11, {2}, {3}, 11},
      {300, {0}, {3}, 299}, {10, {}, {}, 10}, // at the bottom no number is drawn
  };
  for (const Case& c : cases) {
    DarkLevel = c.level;
    BackBuffer->Fill(PixelBlack);
    TScriptedRandomSource& random = InstallScriptedRandom(c.script);
    std::vector<std::int32_t> levelsShown;
    bool drawnWhenShown = false;
    SceneFrame([&] {
      levelsShown.push_back(DarkLevel);
      drawnWhenShown = SamePixel(BackBuffer->FRows[0][0], PixelWhite) &&
                       SamePixel(BackBuffer->FRows[106][350], PixelBlack);
    });
    // Shown once, drawn and at the old level: the lower level shows in the next frame.
    EXPECT_EQ(levelsShown, std::vector<std::int32_t>{c.level}) << "level " << c.level;
    EXPECT_TRUE(drawnWhenShown) << "level " << c.level;
    EXPECT_EQ(random.Ranges, c.ranges) << "level " << c.level;
    EXPECT_EQ(DarkLevel, c.levelAfter) << "level " << c.level;
  }
}

TEST_F(SceneTest, WorldIsDarkOnlyWhenEveryPixelIsExactlyBlack) {
  MakeScene();
  EXPECT_FALSE(IsWorldDark());
  BackBuffer->Fill(PixelBlack);
  EXPECT_TRUE(IsWorldDark());
  for (TPixel odd : {PixelWhite, TPixel{1, 0, 0}, TPixel{0, 0, 1}}) {
    BackBuffer->Fill(PixelBlack);
    BackBuffer->FRows[255][399] = odd;
    EXPECT_FALSE(IsWorldDark());
  }
}

TEST_F(SceneTest, ClickEndsTheGameOnAnAllBlackPictureElseRaisesTheLevelUpTo300) {
  MakeScene();
  EXPECT_EQ(WorldShade(), TWorldShade::NotAllBlack);
  BackBuffer->Fill(PixelBlack);
  EXPECT_EQ(WorldShade(), TWorldShade::AllBlack);

  struct Case {
    TWorldShade shade;
    std::int32_t level, levelAfter;
    TClickOutcome outcome;
  } cases[] = {
      {TWorldShade::NotAllBlack, 10, 11, TClickOutcome::GameGoesOn},
      {TWorldShade::NotAllBlack, 299, 300, TClickOutcome::GameGoesOn},
      {TWorldShade::NotAllBlack, 300, 300, TClickOutcome::GameGoesOn},
      {TWorldShade::AllBlack, 10, 10, TClickOutcome::GameOver}, // the end test comes first
      {TWorldShade::AllBlack, 300, 300, TClickOutcome::GameOver},
  };
  for (const Case& c : cases) {
    DarkLevel = c.level;
    TScriptedRandomSource& random = InstallScriptedRandom({});
    EXPECT_EQ(SceneClick(c.shade), c.outcome) << "level " << c.level;
    EXPECT_EQ(DarkLevel, c.levelAfter) << "level " << c.level;
    EXPECT_TRUE(random.Ranges.empty()); // a click draws no numbers
  }
}

} // namespace
