// Only Alt and F10 get key codes, as only they are withheld from the window system; everything
// else the program reads as characters.
#include "WindowsInput.h"

#include "Win32.h"

void PostMouseDown(HWND target, TMouseButton button, std::uintptr_t keys, std::int32_t x,
                   std::int32_t y, std::uint32_t time, const TPresenter& presenter,
                   TDoubleClickRule& clicks) {
  TMouseDownMessage press;
  press.Button = button;
  if ((keys & MK_SHIFT) != 0)
    press.Shift = press.Shift | TShiftFlag::ssShift;
  if ((keys & MK_CONTROL) != 0)
    press.Shift = press.Shift | TShiftFlag::ssCtrl;
  // A mouse message does not say whether Alt is down; the keyboard's state at the message does.
  if (GetKeyState(VK_MENU) < 0)
    press.Shift = press.Shift | TShiftFlag::ssAlt;
  if ((keys & MK_LBUTTON) != 0 || button == TMouseButton::mbLeft)
    press.Shift = press.Shift | TShiftFlag::ssLeft;
  if ((keys & MK_RBUTTON) != 0 || button == TMouseButton::mbRight)
    press.Shift = press.Shift | TShiftFlag::ssRight;
  if ((keys & MK_MBUTTON) != 0 || button == TMouseButton::mbMiddle)
    press.Shift = press.Shift | TShiftFlag::ssMiddle;
  const TScenePoint point = presenter.SceneAt(x, y);
  press.X = point.X;
  press.Y = point.Y;
  if (clicks.IsDoubleClick(press.Button, press.X, press.Y, time))
    press.Shift = press.Shift | TShiftFlag::ssDouble;
  EventQueue().Post(target, press);
}

void PostKey(HWND target, TKeyAction action, std::uintptr_t virtualKey) {
  std::uint32_t code = 0;
  if (virtualKey == VK_MENU)
    code = VK_MENU;
  else if (virtualKey == VK_F10)
    code = VK_F10;
  EventQueue().Post(target, TKeyMessage{action, code});
}

void TCharacterInput::Post(HWND target, std::uintptr_t unit) {
  const auto value = static_cast<std::uint32_t>(unit & 0xFFFF);
  if (value >= 0xD800 && value < 0xDC00) {
    high_ = value;
    return;
  }
  std::uint32_t code = value;
  if (value >= 0xDC00 && value < 0xE000) {
    if (high_ == 0)
      return; // a low surrogate alone is no character
    code = 0x10000 + ((high_ - 0xD800) << 10) + (value - 0xDC00);
  }
  high_ = 0;
  EventQueue().Post(target, TKeyMessage{TKeyAction::Character, code});
}
