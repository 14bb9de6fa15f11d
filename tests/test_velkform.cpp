// The base window: client-area preset, centring, the deferred loop start, the key filter and
// presses, over the headless backend.
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "PlatformFixture.h"
#include "VelkForm.h"
#include "VelkTestForm.h"

namespace {

using VelkFormTest = PlatformFixture;

// The outer window is 6 wider and 25 taller than its client area (406 x 281 for 400 x 256), and
// centring halves the leftover space with truncation: (1024 - 406) / 2 = 309 and (768 - 281) / 2 =
// 243; with no preset, (1024 - 6) / 2 = 509 and (768 - 25) / 2 = 371.
TEST_F(VelkFormTest, PresetClientAreaAndCentringFollowScreenAndFrame) {
  struct Case {
    std::int32_t screenWidth, screenHeight;
    TClientArea preset;
    std::int32_t left, top;
  } cases[] = {
      {1024, 768, {400, 256}, 309, 243}, // outer 406 x 281
      {403, 768, {400, 256}, -1, 243},   // 3 px wider than the screen: -3 / 2 truncates to -1
      {1024, 768, {0, 0}, 509, 371},     // no preset: a 0 x 0 client area
  };
  for (const Case& c : cases) {
    backend->DisplayWidth = c.screenWidth;
    backend->DisplayHeight = c.screenHeight;
    TestForm form(*application, c.preset);
    EXPECT_EQ(form.ClientWidth(), c.preset.Width);
    EXPECT_EQ(form.ClientHeight(), c.preset.Height);
    EXPECT_EQ(form.Width(), c.preset.Width + 6);
    EXPECT_EQ(form.Left(), c.left);
    EXPECT_EQ(form.Top(), c.top);
    const THeadlessWindowState* native = backend->Window(form.Handle());
    ASSERT_NE(native, nullptr);
    // The native window is asked for the client size, not the outer size that includes the frame.
    EXPECT_EQ(native->Presenter->AskedSize().Width, c.preset.Width);
    EXPECT_EQ(native->Left, c.left);
    EXPECT_EQ(native->Top, c.top);
    EXPECT_FALSE(native->Resizable);
  }
}

// The default form's client area is 400 x 256, so the panel's bounds match it; hiding keeps those
// bounds and only clears visibility.
TEST_F(VelkFormTest, FitPanelCoversTheClientAreaVisibleOrHidden) {
  TestForm form(*application);
  auto* page = form.FindControl<TPanel>("Page");
  form.FitPanel(*page, TPanelVisibility::Visible);
  EXPECT_EQ(page->Left(), 0);
  EXPECT_EQ(page->Top(), 0);
  EXPECT_EQ(page->Width(), 400);
  EXPECT_EQ(page->Height(), 256);
  EXPECT_TRUE(page->Visible());
  form.FitPanel(*page, TPanelVisibility::Hidden);
  EXPECT_EQ(page->Width(), 400);
  EXPECT_FALSE(page->Visible());
}

// The filter goes by the code alone, whatever the action, so a character whose code equals Alt's
// or F10's is dropped too, while 'Y' (89) passes.
TEST_F(VelkFormTest, AltAndF10AreWithheldForEveryKeyAction) {
  TestForm form(*application);
  const struct {
    std::uint32_t code;
    bool withheld;
  } cases[] = {
      {18, true},  // Alt
      {121, true}, // F10
      {'y', true}, // the character y is 121, the code of F10, so it is withheld as well
      {'A', false}, {'Y', false}, {17, false}, {120, false}, {122, false}, {0, false},
  };
  for (TKeyAction action : {TKeyAction::Down, TKeyAction::Up, TKeyAction::Character}) {
    for (const auto& c : cases) {
      // Cleared for each case, so emptiness reflects only the message posted next.
      form.delivered.clear();
      ASSERT_TRUE(EventQueue().Post(form.Handle(), TKeyMessage{action, c.code}));
      // Processing delivers the posted message before the check below reads what arrived.
      application->ProcessMessages();
      EXPECT_EQ(form.delivered.empty(), c.withheld)
          << "action " << static_cast<int>(action) << " code " << c.code;
    }
  }
}

TEST_F(VelkFormTest, PressReachesThePaintBoxUnderItWithButtonShiftAndBoxPosition) {
  TestForm form(*application);
  auto* page = form.FindControl<TPanel>("Page");
  auto* box = form.FindControl<TPaintBox>("Box");
  const TShiftState doubleRight = TShiftState(TShiftFlag::ssRight) | TShiftFlag::ssDouble;
  // The page is still hidden: nothing on it takes a press.
  EventQueue().Post(form.Handle(), TMouseDownMessage{TMouseButton::mbLeft, {}, 10, 20});
  application->ProcessMessages();
  EXPECT_TRUE(form.presses.empty());

  form.FitPanel(*page, TPanelVisibility::Visible); // the box now lies at (8, 8) on the client
  EventQueue().Post(form.Handle(), TMouseDownMessage{TMouseButton::mbLeft, {}, 8, 8});
  // Press positions become box-relative: (232, 240) minus the box's (8, 8) gives (224, 232), and
  // the button and shift state pass through unchanged.
  EventQueue().Post(form.Handle(), TMouseDownMessage{TMouseButton::mbRight, doubleRight, 232, 240});
  EventQueue().Post(form.Handle(), TMouseDownMessage{TMouseButton::mbMiddle, {}, 233, 20});
  EventQueue().Post(form.Handle(), TMouseDownMessage{TMouseButton::mbLeft, {}, 7, 20});
  application->ProcessMessages();
  // Column 232 is still inside the box while 233 and 7 are not, so only the first two presses
  // reach it.
  ASSERT_EQ(form.presses.size(), 2u); // the last two fall just beside the box
  EXPECT_EQ(form.presses[0].sender, box);
  EXPECT_EQ(form.presses[0].button, TMouseButton::mbLeft);
  EXPECT_EQ(form.presses[0].x, 0);
  EXPECT_EQ(form.presses[0].y, 0);
  EXPECT_EQ(form.presses[1].button, TMouseButton::mbRight);
  EXPECT_EQ(form.presses[1].shift, doubleRight);
  EXPECT_EQ(form.presses[1].x, 224);
  EXPECT_EQ(form.presses[1].y, 232);
}

TEST_F(VelkFormTest, ClosingTheMainFormEndsTheLoopAndAnyOtherFormRefuses) {
  TestForm* main = nullptr;
  TestForm* second = nullptr;
  // The first form created becomes the main form; the second is any other form.
  application->CreateForm(main);
  application->CreateForm(second);
  // A direct close of a non-main form throws to the caller.
  EXPECT_THROW(second->Close(), ENotSupported);
  // From its close button, the refusal reaches the error box and the loop goes on.
  EventQueue().Post(second->Handle(), TCloseMessage{});
  // Sent through the message loop, the same refusal becomes a stop-icon error box instead of
  // ending processing.
  application->ProcessMessages();
  EXPECT_FALSE(application->Terminated());
  ASSERT_EQ(backend->Boxes.size(), 1u);
  EXPECT_EQ(backend->Boxes[0].Icon, TBoxIcon::Stop);

  // Only closing the main form terminates the application.
  EventQueue().Post(main->Handle(), TCloseMessage{});
  application->ProcessMessages();
  EXPECT_TRUE(application->Terminated());
}

// Only the OK style, plain or with the stop icon, is accepted; every other style throws before any
// box is shown, so the count stays at two.
TEST_F(VelkFormTest, MessageBoxShowsOkWithOrWithoutTheStopIconAndRefusesOtherStyles) {
  EXPECT_EQ(application->MessageBox("a", "c", MB_OK), IDOK);
  EXPECT_EQ(application->MessageBox("b", "c", MB_OK | MB_ICONSTOP), IDOK);
  ASSERT_EQ(backend->Boxes.size(), 2u);
  EXPECT_EQ(backend->Boxes[0].Icon, TBoxIcon::None);
  EXPECT_EQ(backend->Boxes[1].Icon, TBoxIcon::Stop);
  // Yes/No buttons, the warning icon, a second default button, system-modal.
  for (std::uint32_t flags : {0x4u, 0x30u, 0x100u, 0x1000u | MB_ICONSTOP})
    EXPECT_THROW(application->MessageBox("x", "c", flags), ENotSupported) << flags;
  EXPECT_EQ(backend->Boxes.size(), 2u);
}

// Shared across tests, so each test that uses it resets it first.
int loopRuns = 0;
void CountingLoop() {
  ++loopRuns;
}

TEST_F(VelkFormTest, LoopStartsOnlyFromTheMessageLoopAndOnlyOnce) {
  loopRuns = 0;
  TestForm form(*application);
  // Setting the procedure does not run it: it is queued as a message and runs only when the loop
  // processes it.
  form.SetLoopProc(CountingLoop);
  EXPECT_EQ(loopRuns, 0);
  application->ProcessMessages();
  EXPECT_EQ(loopRuns, 1);
  // It came as the window's own message WM_USER + 10.
  ASSERT_EQ(form.delivered.size(), 1u);
  const auto* posted = std::get_if<TPostedMessage>(&form.delivered[0].Body);
  ASSERT_NE(posted, nullptr);
  EXPECT_EQ(posted->Msg, TUserMessage::AtOffset(10));
  // A second pass finds no new start message, so the procedure stays at one run.
  application->ProcessMessages();
  EXPECT_EQ(loopRuns, 1);
}

TEST_F(VelkFormTest, OtherOwnMessagesGoOnToTheFormAndRunNothing) {
  loopRuns = 0;
  TestForm form(*application);
  form.SetLoopProc(CountingLoop);
  application->ProcessMessages();
  // A posted offset other than 10 reaches the form like any message but neither starts the loop
  // again nor terminates.
  ASSERT_TRUE(PostMessageA(form.Handle(), TUserMessage::AtOffset(11)));
  application->ProcessMessages();
  EXPECT_EQ(loopRuns, 1);
  ASSERT_EQ(form.delivered.size(), 2u);
  EXPECT_EQ(std::get<TPostedMessage>(form.delivered[1].Body).Msg, TUserMessage::AtOffset(11));
  EXPECT_FALSE(application->Terminated());
}

TEST_F(VelkFormTest, DestroyedWindowNeverRunsItsQueuedLoopAndTakesNoMorePosts) {
  loopRuns = 0;
  HWND handle = 0;
  {
    TestForm form(*application);
    form.SetLoopProc(CountingLoop);
    handle = form.Handle();
  }
  // The form was destroyed at the end of the block, so its queued start message is dropped rather
  // than run.
  application->ProcessMessages();
  EXPECT_EQ(loopRuns, 0);
  // Posts to the destroyed handle fail through both paths and leave the queue empty.
  EXPECT_FALSE(PostMessageA(handle, WM_STARTLOOP));
  EXPECT_FALSE(EventQueue().Post(handle, TCloseMessage{}));
  EXPECT_FALSE(EventQueue().HasPending());
}

} // namespace
