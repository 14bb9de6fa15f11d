// The one double-click rule every backend keeps: the same button, soon enough, near enough, and
// never three presses in a row counted as two double clicks.
#include <gtest/gtest.h>

#include <cstdint>

#include "DoubleClick.h"

namespace {

// One press and whether the rule must call it the second press of a double click.
struct TPressCase {
  TMouseButton button;
  std::int32_t x, y;
  std::uint32_t time;
  bool isDouble;
};

// A fresh rule for each sequence, so no press from an earlier sequence can pair with this one's
// first.
void ExpectSequence(std::initializer_list<TPressCase> presses, const char* what) {
  TDoubleClickRule rule;
  int index = 0;
  for (const TPressCase& press : presses) {
    EXPECT_EQ(rule.IsDoubleClick(press.button, press.x, press.y, press.time), press.isDouble)
        << what << ", press " << index;
    ++index;
  }
}

TEST(DoubleClickTest, SecondPressOfTheSameButtonSoonAndNearIsADoubleClick) {
  constexpr auto left = TMouseButton::mbLeft, right = TMouseButton::mbRight;
  // These limits hold: 500 ms later still counts and 501 does not; two pixels off on each axis
  // counts, three on one axis does not.
  ExpectSequence({{left, 10, 10, 1000, false}, {left, 10, 10, 1500, true}}, "500 ms later");
  ExpectSequence({{left, 10, 10, 1000, false}, {left, 10, 10, 1501, false}}, "501 ms later");
  ExpectSequence({{left, 10, 10, 1000, false}, {left, 12, 8, 1100, true}}, "2 pixels away");
  ExpectSequence({{left, 10, 10, 1000, false}, {left, 13, 10, 1100, false}}, "3 pixels away");
  ExpectSequence({{left, 10, 10, 1000, false}, {right, 10, 10, 1100, false}}, "another button");
  ExpectSequence({{right, 10, 10, 1000, false}, {right, 10, 10, 1100, true}}, "the right button");
  // The 32-bit millisecond clock wraps at 2^32: 4294967296 - 4294967000 = 296, plus 200 gives 496
  // ms, within 500.
  ExpectSequence({{left, 0, 0, 4294967000u, false}, {left, 0, 0, 200, true}},
                 "across the clock's wrap");
  // A press that completes a double click is not paired again, so the third press counts as a
  // first press.
  ExpectSequence({{left, 5, 5, 1000, false},
                  {left, 5, 5, 1100, true},
                  {left, 5, 5, 1200, false},
                  {left, 5, 5, 1300, true}},
                 "a third quick press is plain again, a fourth double");
}

} // namespace
