// The notice box, over the headless backend.
#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "VelkUtility.h"

namespace {

using NoticeTest = PlatformFixture;

// Each ShowNotice call shows one box, captioned with the application title read at that call, so a
// later title change leaves earlier captions as they were.
TEST_F(NoticeTest, CaptionIsTheTitleAtTheTimeOfTheCall) {
  application->SetTitle("first");
  // Empty text still produces a box.
  ShowNotice("");
  application->SetTitle("second");
  ShowNotice("hello");
  ASSERT_EQ(backend->Boxes.size(), 2u);
  EXPECT_EQ(backend->Boxes[0].Text, "");
  EXPECT_EQ(backend->Boxes[0].Caption, "first");
  EXPECT_EQ(backend->Boxes[1].Text, "hello");
  EXPECT_EQ(backend->Boxes[1].Caption, "second");
  // Notices carry no icon.
  EXPECT_EQ(backend->Boxes[1].Icon, TBoxIcon::None);
}

} // namespace
