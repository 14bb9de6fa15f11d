// When a press is the second of a double click: one rule for every backend, so a double click
// means the same on the desktop, in a page and on Windows, whatever each system would count.
#pragma once

#include <cstdint>
#include <optional>

#include "Messages.h"

// Windows' defaults: the second press comes within this many milliseconds of the first...
constexpr std::uint32_t kDoubleClickMilliseconds = 500;
// ...and within this many scene pixels of it along each axis, so the rule scales with the display.
constexpr std::int32_t kDoubleClickDistance = 2;

// The presses of one window, as far as double clicks go. A press is the second of a double click
// when the press before it was of the same button, came at most kDoubleClickMilliseconds earlier,
// lay within kDoubleClickDistance of it and was not itself the second of one: a third quick press
// is a plain press again, a fourth a double click.
class TDoubleClickRule {
public:
  // Whether a press of `button` at scene point (x, y), at `milliseconds` on a wrapping clock,
  // completes a double click; the press is remembered for the next.
  bool IsDoubleClick(TMouseButton button, std::int32_t x, std::int32_t y,
                     std::uint32_t milliseconds);

private:
  struct TPress {
    TMouseButton Button = TMouseButton::mbLeft;
    std::int32_t X = 0, Y = 0;
    std::uint32_t Milliseconds = 0;
    bool Completed = false; // it was the second of a double click
  };
  std::optional<TPress> last_;
};
