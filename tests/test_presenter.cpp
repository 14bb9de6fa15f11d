// The presenter every backend shows windows through: where the enlarged scene sits in a window of
// any size, the enlarged picture, which scene pixel a press covers; and run through the headless
// backend as the program runs it: a form, its presses and its message boxes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DesktopSettings.h"
#include "Errors.h"
#include "Forms.h"
#include "Graphics.h"
#include "PlatformFixture.h"
#include "Presenter.h"
#include "WindowIcon.h"

namespace {

constexpr std::int32_t kSceneW = 400, kSceneH = 256;

} // namespace

TEST(PresenterTest, PlacesTheSceneAtTheLargestWholeFactorCentred) {
  struct Case {
    std::int32_t windowW, windowH;
    std::int32_t scale, left, top;
    TRect bandTop, bandBottom, bandLeft, bandRight; // the white border
  } cases[] = {
      {400, 256, 1, 0, 0, {0, 0, 400, 0}, {0, 256, 400, 256}, {0, 0, 0, 256}, {400, 0, 400, 256}},
      {800, 512, 2, 0, 0, {0, 0, 800, 0}, {0, 512, 800, 512}, {0, 0, 0, 512}, {800, 0, 800, 512}},
      // One pixel more: the odd pixel goes right and below.
      {801, 513, 2, 0, 0, {0, 0, 801, 0}, {0, 512, 801, 513}, {0, 0, 0, 512}, {800, 0, 801, 512}},
      // Larger than asked: a border all round.
      {1000,
       600,
       2,
       100,
       44,
       {0, 0, 1000, 44},
       {0, 556, 1000, 600},
       {0, 44, 100, 556},
       {900, 44, 1000, 556}},
      // A kiosk shell's whole output: the height decides.
      {3840,
       2160,
       8,
       320,
       56,
       {0, 0, 3840, 56},
       {0, 2104, 3840, 2160},
       {0, 56, 320, 2104},
       {3520, 56, 3840, 2104}},
      // Wide but low: only 1 fits.
      {1600,
       300,
       1,
       600,
       22,
       {0, 0, 1600, 22},
       {0, 278, 1600, 300},
       {0, 22, 600, 278},
       {1000, 22, 1600, 278}},
      // Smaller than the scene: its middle shows, and nothing is left uncovered.
      {300,
       200,
       1,
       -50,
       -28,
       {0, 0, 300, 0},
       {0, 200, 300, 200},
       {0, 0, 0, 200},
       {300, 0, 300, 200}},
  };
  TBitmap surface;
  surface.SetWidth(kSceneW);
  surface.SetHeight(kSceneH);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH));
    TPresenter presenter(kSceneW, kSceneH, 2);
    presenter.SetWindowSize(c.windowW, c.windowH);
    EXPECT_EQ(presenter.ShownScale(), c.scale);
    // Until a picture comes, all of the window is border.
    const TPresentedBorder empty = presenter.Border();
    EXPECT_EQ(presenter.Image().Rows, nullptr);
    EXPECT_EQ(empty.Bottom.Top, 0);
    EXPECT_EQ(empty.Bottom.Right, c.windowW);
    EXPECT_EQ(empty.Bottom.Bottom, c.windowH);
    presenter.Present(surface);
    const TPresentedImage image = presenter.Image();
    EXPECT_NE(image.Rows, nullptr);
    EXPECT_EQ(image.Left, c.left);
    EXPECT_EQ(image.Top, c.top);
    EXPECT_EQ(image.Width, kSceneW * c.scale);
    EXPECT_EQ(image.Height, kSceneH * c.scale);
    EXPECT_EQ(image.RowBytes, static_cast<std::size_t>(image.Width) * 3);
    const TPresentedBorder border = presenter.Border();
    const auto same = [](const TRect& a, const TRect& b) {
      return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
    };
    EXPECT_TRUE(same(border.Top, c.bandTop));
    EXPECT_TRUE(same(border.Bottom, c.bandBottom));
    EXPECT_TRUE(same(border.Left, c.bandLeft));
    EXPECT_TRUE(same(border.Right, c.bandRight));
  }
}

TEST(PresenterTest, PressesLandOnTheScenePixelTheyCoverOrTheNearest) {
  struct Case {
    std::int32_t windowW, windowH, x, y;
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
      {1000, 600, -7, 9999, 0, 255}, // outside the window altogether, as a grab may report
      {300, 200, 0, 0, 50, 28},      // a window smaller than the scene shows its middle
      {300, 200, 299, 199, 349, 227},
  };
  for (const Case& c : cases) {
    TPresenter presenter(kSceneW, kSceneH, 2);
    presenter.SetWindowSize(c.windowW, c.windowH);
    const TScenePoint point = presenter.SceneAt(c.x, c.y);
    EXPECT_EQ(point.X, c.sceneX) << c.windowW << "x" << c.windowH << " at " << c.x << "," << c.y;
    EXPECT_EQ(point.Y, c.sceneY) << c.windowW << "x" << c.windowH << " at " << c.x << "," << c.y;
  }
}

// The asked size is the scene's times the factor, with the project's overflow rule; a size that
// does not fit 32 bits leaves the presenter as it was.
TEST(PresenterTest, AskedSizeOverflowRaisesIntOverflow) {
  TPresenter presenter(kSceneW, kSceneH, 2);
  EXPECT_EQ(presenter.AskedSize(), (TSize{800, 512}));
  EXPECT_THROW(TPresenter(1 << 30, kSceneH, 2), EIntOverflow);
  EXPECT_THROW(presenter.SetScene(kSceneW, 1 << 29, 4), EIntOverflow);
  EXPECT_EQ(presenter.AskedSize(), (TSize{800, 512}));
  presenter.SetScene((1 << 29) - 1, 1, 4); // the largest side that fits at 4
  EXPECT_EQ(presenter.AskedSize().Width, 2147483644);
}

TEST(PresenterTest, ShowsOnlyTwentyFourBitSurfacesOfTheScenesSize) {
  TPresenter presenter(8, 8, 1);
  TBitmap surface;
  surface.SetWidth(8);
  surface.SetHeight(8);
  surface.SetPixelFormat(TPixelFormat::pf8bit);
  EXPECT_THROW(presenter.Present(surface), ENotSupported);
  surface.SetPixelFormat(TPixelFormat::pf24bit);
  surface.SetWidth(9);
  EXPECT_THROW(presenter.Present(surface), ENotSupported);
  EXPECT_EQ(presenter.Image().Rows, nullptr);
  surface.SetWidth(8);
  presenter.Present(surface);
  EXPECT_NE(presenter.Image().Rows, nullptr);
  EXPECT_EQ(presenter.Image().Width, 8);
  presenter.SetScene(4, 4, 1);
  EXPECT_EQ(presenter.Image().Rows, nullptr) << "a picture of the old size is forgotten";
}

TEST(PresentTest, BgrRowsBecomeRgbWithoutWritingPastTheEnd) {
  for (std::size_t pixels = 0; pixels <= 9; ++pixels) {
    std::vector<std::uint8_t> in(pixels * 3), out(pixels * 3 + 8, 0xAB);
    for (std::size_t i = 0; i < in.size(); ++i)
      in[i] = static_cast<std::uint8_t>(i * 7 + 1);
    CopyBgrAsRgb(in.data(), out.data(), pixels);
    for (std::size_t p = 0; p < pixels; ++p) {
      EXPECT_EQ(out[3 * p], in[3 * p + 2]) << pixels << " pixels, pixel " << p;
      EXPECT_EQ(out[3 * p + 1], in[3 * p + 1]) << pixels << " pixels, pixel " << p;
      EXPECT_EQ(out[3 * p + 2], in[3 * p]) << pixels << " pixels, pixel " << p;
    }
    for (std::size_t i = pixels * 3; i < out.size(); ++i)
      EXPECT_EQ(out[i], 0xAB) << pixels << " pixels, byte " << i;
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

// The window icon: each quadrant of a 2 x 2 picture fills a quadrant of the square icon, in red,
// green, blue and alpha, and only the transparent colour is see-through.
TEST(PresentTest, WindowIconResamplesIntoOpaqueRgbaButTheTransparentColour) {
  EXPECT_TRUE(WindowIconRgba(TBitmap(), clWhite).empty());
  const TColor quadrants[2][2] = {{RGBColor(200, 10, 20), RGBColor(0, 0, 0)},
                                  {RGBColor(1, 2, 3), RGBColor(30, 140, 250)}};
  const TColor transparent = RGBColor(0, 0, 0);
  TBitmap picture;
  picture.SetWidth(2);
  picture.SetHeight(2);
  {
    const TPixelWriter writer(picture);
    for (std::int32_t y = 0; y < 2; ++y)
      for (std::int32_t x = 0; x < 2; ++x)
        writer.Store(x, y, quadrants[y][x]);
  }
  const std::vector<std::uint8_t> rgba = WindowIconRgba(picture, transparent);
  constexpr std::int32_t half = kWindowIconSide / 2;
  ASSERT_EQ(rgba.size(), static_cast<std::size_t>(kWindowIconSide * kWindowIconSide * 4));
  for (std::int32_t y = 0; y < kWindowIconSide; ++y)
    for (std::int32_t x = 0; x < kWindowIconSide; ++x) {
      const TColor color = quadrants[y / half][x / half];
      const std::uint8_t* pixel = &rgba[static_cast<std::size_t>((y * kWindowIconSide + x) * 4)];
      EXPECT_EQ(pixel[0], RedOf(color)) << x << "," << y;
      EXPECT_EQ(pixel[1], GreenOf(color)) << x << "," << y;
      EXPECT_EQ(pixel[2], BlueOf(color)) << x << "," << y;
      EXPECT_EQ(pixel[3], color == transparent ? 0 : 255) << x << "," << y;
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

TSettingSources ScaleSetting(const char* value) {
  TSettingSources sources;
  sources.Scale = value;
  return sources;
}

// Whether `image` shows every pixel of `surface` as a scale x scale block of its colour.
bool ShowsInBlocks(const TPresentedImage& image, const TBitmap& surface, std::int32_t scale) {
  if (image.Width != surface.Width() * scale || image.Height != surface.Height() * scale)
    return false;
  for (std::int32_t y = 0; y < image.Height; ++y)
    for (std::int32_t x = 0; x < image.Width; ++x) {
      const std::uint8_t* shown = image.Rows + image.RowBytes * y + 3 * x;
      if (RGBColor(shown[0], shown[1], shown[2]) != surface.Canvas().Pixel(x / scale, y / scale))
        return false;
    }
  return true;
}

} // namespace

using ScaledFormTest = PlatformFixture;

TEST_F(ScaledFormTest, CentredByItsEnlargedSizeDrawnInBlocksAndPressedAnywhere) {
  UseSettings(ScaleSetting("2"));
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
  EXPECT_EQ(window->Presenter, &form.Presenter()) << "the window shows the form's own presenter";
  EXPECT_EQ(window->Presenter->WindowSize(), (TSize{800, 512}));
  EXPECT_EQ(window->Left, 621);
  EXPECT_EQ(window->Top, 499);

  // A diagonal line gives the picture something to enlarge; the loop's next pass presents it.
  TCanvas& canvas = form.FindControl<TPaintBox>("Box")->Canvas();
  canvas.MoveTo(10, 20);
  canvas.LineTo(390, 240);
  application->ProcessMessages();
  EXPECT_TRUE(ShowsInBlocks(window->Presenter->Image(), form.Surface(), 2));

  // A tiling manager makes the window larger: the scene sits centred at 2 on a border, and a
  // press on the border still reaches the paint box, at the nearest scene pixel.
  backend->ResizeWindow(form.Handle(), 1000, 600);
  EXPECT_EQ(window->Presenter->Image().Left, 100);
  EXPECT_EQ(window->Presenter->Image().Top, 44);
  EXPECT_TRUE(ShowsInBlocks(window->Presenter->Image(), form.Surface(), 2));
  // Larger still: the same picture at 3.
  backend->ResizeWindow(form.Handle(), 1300, 800);
  EXPECT_TRUE(ShowsInBlocks(window->Presenter->Image(), form.Surface(), 3));
  backend->ResizeWindow(form.Handle(), 1000, 600);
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

// A box takes the scale its window shows, not the one it asked for; one with no window on
// screen takes the desktop's.
TEST_F(ScaledFormTest, BoxesTakeTheScaleTheirWindowShows) {
  UseSettings(ScaleSetting("2"));
  backend->DisplayWidth = 3840;
  backend->DisplayHeight = 2160;
  TForm form(*application, SceneLayout(), {TEventBinding{"BoxMouseDown", nullptr}});
  application->MessageBox("before", "t", MB_OK);
  form.Show();
  application->MessageBox("as asked", "t", MB_OK);
  const struct {
    std::int32_t width, height;
    std::int32_t scale;
  } sizes[] = {
      {1200, 768, 3},  // a manager gave it room for 3
      {400, 256, 1},   // or shrank it to the scene's own size
      {3840, 2160, 4}, // a kiosk shell shows 8: the box stays at the largest factor asked for
  };
  for (const auto& size : sizes) {
    backend->ResizeWindow(form.Handle(), size.width, size.height);
    application->MessageBox("resized", "t", MB_OK);
  }
  ASSERT_EQ(backend->Boxes.size(), 5u);
  EXPECT_EQ(backend->Boxes[0].Owner, 0u);
  EXPECT_EQ(backend->Boxes[0].Scale, 2);
  EXPECT_EQ(backend->Boxes[1].Owner, form.Handle());
  EXPECT_EQ(backend->Boxes[1].Scale, 2);
  for (std::size_t i = 0; i < std::size(sizes); ++i)
    EXPECT_EQ(backend->Boxes[i + 2].Scale, sizes[i].scale) << sizes[i].width;
}

TEST_F(ScaledFormTest, BoxWithoutAWindowTakesTheDesktopsScale) {
  const struct {
    const char* what;
    TSettingSources sources;
    std::int32_t scale;
  } cases[] = {
      {"nothing set", TSettingSources{}, 1},
      {"PORUMINA_SCALE", ScaleSetting("3"), 3},
      {"GDK_SCALE", TSettingSources{.DesktopScale = "4"}, 4},
      {"Xft.dpi", TSettingSources{.System = {.FontDpi = "192"}}, 2},
  };
  for (const auto& c : cases) {
    UseSettings(c.sources);
    backend->Boxes.clear();
    application->MessageBox("no window", "t", MB_OK);
    ASSERT_EQ(backend->Boxes.size(), 1u) << c.what;
    EXPECT_EQ(backend->Boxes[0].Scale, c.scale) << c.what;
  }
}

// A phone turned, or its page zoomed: a page's window takes the largest factor its viewport (in
// device pixels) has room for, chooses it again for the new room, and shows the same surface in
// blocks of the new size.
TEST_F(ScaledFormTest, ChoosesItsFactorAgainWhenTheDisplayChanges) {
  TSettingSources sources;
  sources.System.DevicePixelRatio = 3.0;
  sources.System.LargestThatFits = true;
  UseSettings(sources);
  backend->Frame = {};
  backend->DisplayWidth = 1080; // 360 x 740 CSS pixels at ratio 3
  backend->DisplayHeight = 2220;
  TForm form(*application, SceneLayout(),
             {TEventBinding{"BoxMouseDown", [](TObject*, TMouseButton, TShiftState, std::int32_t,
                                               std::int32_t) {}}});
  form.Show();
  TCanvas& canvas = form.FindControl<TPaintBox>("Box")->Canvas();
  canvas.MoveTo(10, 20);
  canvas.LineTo(390, 240);
  application->ProcessMessages();
  const THeadlessWindowState* window = backend->Window(form.Handle());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Presenter->WindowSize(), (TSize{800, 512})) << "3 does not fit 1080 across";

  const struct {
    std::int32_t width, height;
    double ratio;
    std::int32_t scale;
  } steps[] = {{2220, 1080, 3.0, 4}, // 740 x 360 CSS pixels at 3: four times 256 fits 1080
               {640, 1136, 2.0, 1},
               {1200, 700, 1.0, 2},
               {3000, 2000, 4.5, 4},
               {1080, 2220, 3.0, 2}};
  for (const auto& step : steps) {
    backend->DisplayWidth = step.width;
    backend->DisplayHeight = step.height;
    TSystemSettings system;
    system.DevicePixelRatio = step.ratio;
    system.LargestThatFits = true;
    ASSERT_TRUE(EventQueue().Post(form.Handle(), TDisplayChangedMessage{system}));
    application->ProcessMessages(); // takes the change
    application->ProcessMessages(); // presents the surface at the new factor
    EXPECT_EQ(window->Presenter->WindowSize(), (TSize{400 * step.scale, 256 * step.scale}))
        << step.width << " x " << step.height << " at " << step.ratio;
    EXPECT_TRUE(ShowsInBlocks(window->Presenter->Image(), form.Surface(), step.scale))
        << "the surface is shown again at the new factor";
  }
}
