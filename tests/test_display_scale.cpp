// Enlarging the scene on dense screens: the factor from the desktop's settings, where the
// enlarged scene sits in a window of any size, which scene point a press covers, the enlarged
// picture itself, and a form placed and pressed through the headless backend at scale 2.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DisplayScale.h"
#include "Forms.h"
#include "Graphics.h"
#include "PlatformFixture.h"

namespace {

constexpr std::int32_t kSceneW = 400, kSceneH = 256;

TScaleSources Sources(std::optional<std::string> porumina, std::optional<std::string> gdk,
                      std::optional<double> dpi, std::int32_t workW = 3840,
                      std::int32_t workH = 2160) {
  TScaleSources sources;
  sources.PoruminaScale = std::move(porumina);
  sources.GdkScale = std::move(gdk);
  sources.XftDpi = dpi;
  sources.WorkWidth = workW;
  sources.WorkHeight = workH;
  sources.ClientWidth = kSceneW;
  sources.ClientHeight = kSceneH;
  sources.FrameWidth = 6;
  sources.FrameHeight = 25;
  return sources;
}

} // namespace

TEST(DisplayScaleTest, DesktopSettingsWithinTheWorkArea) {
  const auto none = std::nullopt;
  struct Case {
    const char* what;
    TScaleSources sources;
    std::int32_t scale;
  } cases[] = {
      {"nothing set", Sources(none, none, none), 1},
      {"GDK_SCALE 2", Sources(none, "2", none), 2},
      {"GDK_SCALE wins over Xft.dpi", Sources(none, "3", 96.0), 3},
      {"GDK_SCALE 2.5 is not whole: Xft.dpi decides", Sources(none, "2.5", 192.0), 2},
      {"GDK_SCALE 2.5, no Xft.dpi", Sources(none, "2.5", none), 1},
      {"GDK_SCALE 0", Sources(none, "0", none), 1},
      {"GDK_SCALE abc", Sources(none, "abc", 288.0), 3},
      {"GDK_SCALE 8 is cut to 4", Sources(none, "8", none), 4},
      {"Xft.dpi 96", Sources(none, none, 96.0), 1},
      {"Xft.dpi 144 rounds down", Sources(none, none, 144.0), 1},
      {"Xft.dpi 192", Sources(none, none, 192.0), 2},
      {"Xft.dpi 200", Sources(none, none, 200.0), 2},
      {"Xft.dpi 400", Sources(none, none, 400.0), 4},
      {"Xft.dpi 72", Sources(none, none, 72.0), 1},
      // 3 x 400 + 6 = 1206 is wider than 1024; 2 x 256 + 25 = 537 fits 768.
      {"work area too narrow for 3", Sources(none, "3", none, 1024, 768), 2},
      // 4 x 256 + 25 = 1049 fits 1080 exactly, but not 1048.
      {"work area just tall enough for 4", Sources(none, none, 400.0, 1920, 1049), 4},
      {"work area one pixel short of 4", Sources(none, none, 400.0, 1920, 1048), 3},
      {"work area too small even for 1", Sources(none, "4", none, 300, 200), 1},
      {"work area unknown", Sources(none, "4", none, 0, 0), 4},
      {"PORUMINA_SCALE overrides GDK_SCALE", Sources("3", "2", 96.0), 3},
      {"PORUMINA_SCALE overrides Xft.dpi", Sources("1", none, 384.0), 1},
      {"PORUMINA_SCALE is not cut by the work area", Sources("2", none, none, 640, 480), 2},
  };
  for (const Case& c : cases) {
    const TScaleChoice choice = ChooseDisplayScale(c.sources);
    EXPECT_EQ(choice.Scale, c.scale) << c.what;
    EXPECT_EQ(choice.Warning, "") << c.what;
  }
}

TEST(DisplayScaleTest, BadPoruminaScaleWarnsAndUsesOne) {
  for (const char* bad : {"0", "5", "x", "", " 2", "-1", "2.0", "99999999999"}) {
    const TScaleChoice choice = ChooseDisplayScale(Sources(bad, "3", 384.0));
    EXPECT_EQ(choice.Scale, 1) << '"' << bad << '"';
    std::string quoted = "\"";
    quoted.append(bad).push_back('"');
    for (const std::string& part :
         {std::string("PORUMINA_SCALE"), quoted, std::string("1 to 4"), std::string("scale 1")})
      EXPECT_NE(choice.Warning.find(part), std::string::npos)
          << '"' << bad << "\": " << choice.Warning << " lacks " << part;
  }
}

TEST(ScenePlacementTest, LargestWholeFactorCentred) {
  struct Case {
    std::int32_t clientW, clientH;
    std::int32_t scale, left, top;
  } cases[] = {
      {400, 256, 1, 0, 0},      // as asked at 1
      {800, 512, 2, 0, 0},      // as asked at 2
      {801, 513, 2, 0, 0},      // one pixel more: the odd pixel goes right and below
      {1000, 600, 2, 100, 44},  // larger than asked: a border all round
      {3840, 2160, 8, 320, 56}, // a kiosk shell's whole output: height decides
      {1600, 300, 1, 600, 22},  // wide but low: only 1 fits
      {300, 200, 1, -50, -28},  // smaller than the scene: its middle shows
  };
  for (const Case& c : cases) {
    const TScenePlacement place = PlaceScene(kSceneW, kSceneH, c.clientW, c.clientH);
    EXPECT_EQ(place.Scale, c.scale) << c.clientW << "x" << c.clientH;
    EXPECT_EQ(place.Left, c.left) << c.clientW << "x" << c.clientH;
    EXPECT_EQ(place.Top, c.top) << c.clientW << "x" << c.clientH;
    EXPECT_EQ(place.Width(), kSceneW * c.scale);
    EXPECT_EQ(place.Height(), kSceneH * c.scale);
  }
}

TEST(ScenePlacementTest, PressesLandOnTheScenePixelTheyCoverOrTheNearest) {
  struct Case {
    std::int32_t clientW, clientH, x, y;
    std::int32_t sceneX, sceneY;
  } cases[] = {
      {800, 512, 0, 0, 0, 0},
      {800, 512, 1, 1, 0, 0}, // the same 2 x 2 block
      {800, 512, 2, 3, 1, 1},
      {800, 512, 799, 511, 399, 255},
      {1000, 600, 100, 44, 0, 0}, // the scene's first pixel
      {1000, 600, 500, 300, 200, 128},
      {1000, 600, 899, 555, 399, 255},
      {1000, 600, 0, 0, 0, 0}, // on the border: clamped into the scene
      {1000, 600, 999, 599, 399, 255},
      {1000, 600, 50, 300, 0, 128},
      {1000, 600, 500, 580, 200, 255},
      {300, 200, 0, 0, 50, 28}, // a window smaller than the scene shows its middle
      {300, 200, 299, 199, 349, 227},
  };
  for (const Case& c : cases) {
    const TScenePoint point = SceneAt(PlaceScene(kSceneW, kSceneH, c.clientW, c.clientH), c.x, c.y);
    EXPECT_EQ(point.X, c.sceneX) << c.clientW << "x" << c.clientH << " at " << c.x << "," << c.y;
    EXPECT_EQ(point.Y, c.sceneY) << c.clientW << "x" << c.clientH << " at " << c.x << "," << c.y;
  }
}

TEST(PresentTest, EnlargingMakesUniformRgbBlocksAndWritesNoFurther) {
  constexpr std::int32_t width = 5, height = 3;
  std::vector<std::uint8_t> in(width * height * 3);
  for (std::size_t i = 0; i < in.size(); ++i)
    in[i] = static_cast<std::uint8_t>(i * 37 + 11);
  for (std::int32_t k = 1; k <= 4; ++k) {
    const std::size_t size = static_cast<std::size_t>(width * k * height * k * 3);
    std::vector<std::uint8_t> out(size + 16, 0xAB);
    EnlargeBgrAsRgb(in.data(), width, height, k, out.data());
    for (std::int32_t y = 0; y < height * k; ++y)
      for (std::int32_t x = 0; x < width * k; ++x) {
        const std::uint8_t* source = &in[static_cast<std::size_t>(((y / k) * width + x / k) * 3)];
        const std::uint8_t* shown = &out[static_cast<std::size_t>((y * width * k + x) * 3)];
        EXPECT_EQ(shown[0], source[2]) << "k " << k << " at " << x << "," << y;
        EXPECT_EQ(shown[1], source[1]) << "k " << k << " at " << x << "," << y;
        EXPECT_EQ(shown[2], source[0]) << "k " << k << " at " << x << "," << y;
      }
    for (std::size_t i = size; i < out.size(); ++i)
      EXPECT_EQ(out[i], 0xAB) << "k " << k << ", byte " << i;
  }
}

namespace {

TFormLayout SceneLayout() {
  TFormLayout layout;
  layout.Caption = "scaled";
  layout.BorderStyle = TBorderStyle::bsSingle;
  layout.ClientWidth = kSceneW;
  layout.ClientHeight = kSceneH;
  layout.Color = clWhite;
  layout.Controls = {TControlLayout{"Box", TControlKind::PaintBox, "", 0, 0, kSceneW, kSceneH, true,
                                    clWhite, "BoxMouseDown"}};
  return layout;
}

struct TScenePress {
  std::int32_t x, y;
};

} // namespace

using ScaledFormTest = PlatformFixture;

TEST_F(ScaledFormTest, CentredByItsEnlargedSizeAndPressedAnywhere) {
  backend->Scale = 2;
  backend->DisplayWidth = 2048;
  backend->DisplayHeight = 1536;
  std::vector<TScenePress> presses;
  TForm form(*application, SceneLayout(),
             {TEventBinding{"BoxMouseDown", [&](TObject*, TMouseButton, TShiftState, std::int32_t x,
                                                std::int32_t y) {
                              presses.push_back({x, y});
                            }}});
  // Outer size on screen: 800 x 512 plus the frame (3 + 3, 22 + 3).
  EXPECT_EQ(form.Width(), 806);
  EXPECT_EQ(form.Height(), 537);
  EXPECT_EQ(form.ClientWidth(), kSceneW) << "the program keeps its own pixels";
  form.SetLeft((Screen.Width() - form.Width()) / 2);
  form.SetTop((Screen.Height() - form.Height()) / 2);
  form.Show();
  const THeadlessWindowState* window = backend->Window(form.Handle());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->WindowWidth, 800);
  EXPECT_EQ(window->WindowHeight, 512);
  EXPECT_EQ(window->Left, 621);
  EXPECT_EQ(window->Top, 499);
  EXPECT_EQ(window->Enlarged.size(), std::size_t{800 * 512 * 3});

  // A tiling manager makes the window larger: the scene sits centred at 2 on a border, and a
  // press on the border still reaches the paint box, at the nearest scene pixel.
  backend->ResizeWindow(form.Handle(), 1000, 600);
  form.Present();
  EXPECT_EQ(window->Placement.Left, 100);
  EXPECT_EQ(window->Placement.Top, 44);
  struct Case {
    std::int32_t x, y, sceneX, sceneY;
  } cases[] = {{101, 45, 0, 0}, {500, 300, 200, 128}, {3, 3, 0, 0}, {999, 599, 399, 255}};
  for (const Case& c : cases)
    backend->PressAt(form.Handle(), c.x, c.y);
  application->ProcessMessages();
  ASSERT_EQ(presses.size(), std::size(cases));
  for (std::size_t i = 0; i < presses.size(); ++i) {
    EXPECT_EQ(presses[i].x, cases[i].sceneX) << "press " << i;
    EXPECT_EQ(presses[i].y, cases[i].sceneY) << "press " << i;
  }
}
