// Input mapping from FLTK's event state to our messages. Only Alt and F10 get key codes, as only
// they are withheld from the window system; everything else the program reads as characters.
#include "FltkInput.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/fl_utf8.h>
#include <FL/x.H>

#include <algorithm>

namespace {

// The code a key message carries: only Alt and F10 are told apart, as only they are withheld.
std::uint32_t KeyCodeOf(int key) {
  switch (key) {
  case FL_Alt_L:
  case FL_Alt_R:
    return VK_MENU;
  case FL_F + 10:
    return VK_F10;
  default:
    return 0;
  }
}

// The modifiers and buttons held, plus `pressed` (the button going down now).
TShiftState HeldShift(int pressed) {
  const int state = Fl::event_state();
  TShiftState shift;
  if ((state & FL_SHIFT) != 0)
    shift = shift | TShiftFlag::ssShift;
  if ((state & FL_CTRL) != 0)
    shift = shift | TShiftFlag::ssCtrl;
  if ((state & FL_ALT) != 0)
    shift = shift | TShiftFlag::ssAlt;
  if ((state & FL_BUTTON1) != 0 || pressed == FL_LEFT_MOUSE)
    shift = shift | TShiftFlag::ssLeft;
  if ((state & FL_BUTTON3) != 0 || pressed == FL_RIGHT_MOUSE)
    shift = shift | TShiftFlag::ssRight;
  if ((state & FL_BUTTON2) != 0 || pressed == FL_MIDDLE_MOUSE)
    shift = shift | TShiftFlag::ssMiddle;
  return shift;
}

} // namespace

void PostMouseDown(HWND target, const TPresenter& presenter, TDoubleClickRule& clicks) {
  const int button = Fl::event_button();
  TMouseDownMessage press;
  switch (button) {
  case FL_LEFT_MOUSE:
    press.Button = TMouseButton::mbLeft;
    break;
  case FL_MIDDLE_MOUSE:
    press.Button = TMouseButton::mbMiddle;
    break;
  case FL_RIGHT_MOUSE:
    press.Button = TMouseButton::mbRight;
    break;
  default:
    return;
  }
  press.Shift = HeldShift(button);
  const TScenePoint point = presenter.SceneAt(Fl::event_x(), Fl::event_y());
  press.X = point.X;
  press.Y = point.Y;
  // The X server's time of the press: when it was made, however late it is handled.
  if (clicks.IsDoubleClick(press.Button, press.X, press.Y,
                           static_cast<std::uint32_t>(fl_xevent->xbutton.time)))
    press.Shift = press.Shift | TShiftFlag::ssDouble;
  EventQueue().Post(target, press);
}

void PostKey(HWND target, TKeyAction action) {
  EventQueue().Post(target, TKeyMessage{action, KeyCodeOf(Fl::event_key())});
  if (action != TKeyAction::Down)
    return;
  const char* text = Fl::event_text();
  const char* end = text + Fl::event_length();
  for (const char* p = text; p < end;) {
    int used = 0;
    const unsigned code = fl_utf8decode(p, end, &used);
    p += std::max(used, 1);
    if (code != 0)
      EventQueue().Post(target, TKeyMessage{TKeyAction::Character, code});
  }
}
