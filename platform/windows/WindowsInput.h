// Input mapping from a Win32 window's messages to our messages: presses through the presenter and
// the double-click rule, keys by code (only Alt and F10 are told apart), characters by code point.
#pragma once

#include <cstdint>

#include "DoubleClick.h"
#include "Messages.h"
#include "Presenter.h"

// Posts the press of `button` at client point (x, y) to `target`: the scene point the presenter
// maps it to, the modifiers and buttons `keys` holds (a mouse message's wParam) with the pressed
// one, and ssDouble when `clicks` counts it the second of a double click at `time` (the message's
// time, in the system's milliseconds).
void PostMouseDown(HWND target, TMouseButton button, std::uintptr_t keys, std::int32_t x,
                   std::int32_t y, std::uint32_t time, const TPresenter& presenter,
                   TDoubleClickRule& clicks);

// Posts a key going down or up: VK_MENU or VK_F10 for those keys, 0 for any other `virtualKey`.
void PostKey(HWND target, TKeyAction action, std::uintptr_t virtualKey);

// Posts a typed character; a UTF-16 surrogate is held until its pair comes.
class TCharacterInput {
public:
  void Post(HWND target, std::uintptr_t unit);

private:
  std::uint32_t high_ = 0; // a high surrogate waiting for its low one; 0: none
};
