// The application's loop passes send the pictures out: every shown window whose surface changed
// is presented once per pass, before the pass pumps, waits or shows a box, and only then.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "Application.h"
#include "Forms.h"
#include "Graphics.h"
#include "PenBatch.h"
#include "PlatformFixture.h"

namespace {

constexpr std::int32_t kWidth = 40, kHeight = 30;

TFormLayout BoxLayout() {
  TFormLayout layout;
  layout.Caption = "passes";
  layout.BorderStyle = TBorderStyle::bsSingle;
  layout.ClientWidth = kWidth;
  layout.ClientHeight = kHeight;
  layout.Color = clWhite;
  layout.Controls = {
      TControlLayout{"Box", TControlKind::PaintBox, "", 0, 0, kWidth, kHeight, true, clWhite, ""}};
  return layout;
}

class ApplicationTest : public PlatformFixture {
protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    form = std::make_unique<TForm>(*application, BoxLayout(), TEventTable{});
    form->Show();
    window = backend->Window(form->Handle());
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    form.reset();
    PlatformFixture::TearDown();
  }

  TCanvas& Box() { return form->FindControl<TPaintBox>("Box")->Canvas(); }
  // The colour the window shows at scene pixel (x, y): what was presented, not what was drawn.
  TColor Shown(std::int32_t x, std::int32_t y) const {
    const TPresentedImage image = window->Presenter->Image();
    if (image.Rows == nullptr)
      return clInvalid;
    const std::uint8_t* pixel = image.Rows + static_cast<std::size_t>(y) * image.RowBytes + x * 3;
    return RGBColor(pixel[0], pixel[1], pixel[2]);
  }

  std::unique_ptr<TForm> form;
  const THeadlessWindowState* window = nullptr;
};

TEST_F(ApplicationTest, APenBatchOnAShownWindowIsPresentedOncePerPassNotPerLine) {
  application->ProcessMessages();
  ASSERT_EQ(window->PresentCount, 1) << "a window just shown is presented on the next pass";
  application->ProcessMessages();
  EXPECT_EQ(window->PresentCount, 1) << "nothing changed, nothing presented";

  TPenMemory memory;
  {
    TPenBatch batch(Box(), memory);
    for (std::int32_t y = 0; y < kHeight; y += 3) {
      const std::array<TPoint, 3> points{{{0, y}, {kWidth / 2, y + 1}, {kWidth - 1, y}}};
      batch.Polyline(points);
    }
  }
  EXPECT_EQ(window->PresentCount, 1) << "drawing alone presents nothing";
  EXPECT_EQ(Shown(0, 0), clWhite);
  application->ProcessMessages();
  EXPECT_EQ(window->PresentCount, 2) << "ten polylines, one pass, one present";
  EXPECT_EQ(Shown(0, 0), clBlack);
  application->ProcessMessages();
  EXPECT_EQ(window->PresentCount, 2);
}

// What was drawn is on screen before the program waits for input, bounded or not, and before a
// box holds the loop.
TEST_F(ApplicationTest, ChangesArePresentedBeforeEveryWaitAndBox) {
  application->ProcessMessages();
  int presentsSeen = -1;
  backend->OnPump = [&] { presentsSeen = window->PresentCount; };
  backend->OnMessageBox = [&](const THeadlessBox&) { presentsSeen = window->PresentCount; };
  const struct {
    const char* what;
    void (*wait)(TApplication&);
  } waits[] = {
      {"a bounded wait", [](TApplication& app) { app.WaitForInput(100); }},
      {"an open wait", [](TApplication& app) { app.WaitForInput(); }},
      {"a box", [](TApplication& app) { app.MessageBox("held", "t", MB_OK); }},
  };
  for (const auto& w : waits) {
    const int before = window->PresentCount;
    Box().MoveTo(0, before);
    Box().LineTo(kWidth - 1, before);
    w.wait(*application);
    EXPECT_EQ(presentsSeen, before + 1) << w.what;
    EXPECT_EQ(Shown(0, before), clBlack) << w.what;
  }
}

} // namespace
