// The window-system backend of the program: FLTK 1.3 on X11.
//
// Implements: fixed-size or resizable top-level windows with a caption, an icon and a position
// that follows the window manager's frame; each window asks for its presenter's size, tells the
// presenter the size it really got and, when the loop presents it, draws the presenter's enlarged
// picture centred on white; mouse presses of the left, middle and right buttons (with modifiers,
// held buttons, and double clicks by the rule every backend keeps) at the scene point the
// presenter maps them to, key presses and releases (Alt and F10 by code, every other key as code
// 0), typed characters (by code point), the close button (also while a box is up) and exposure,
// all posted to EventQueue() as typed messages; a modal message box with an OK button and an
// optional stop icon, laid out at the scale it is given; the screen's size and work area, the
// window frame and, for the settings reader, the X resource Xft.dpi as text; the monotonic
// clock, the time of day and the beep.
// Does not implement: other mouse buttons or the wheel, mouse moves and releases, key codes for
// keys other than Alt and F10, minimised or maximised starts, hiding a window, boxes with more
// buttons or other icons, more than one screen (the primary one is the screen).
#pragma once

#include <memory>

#include "Backend.h"

// Connects to the X display named by DISPLAY and makes the FLTK backend; raises EPlatformError
// (with the display name) when no display can be opened, instead of letting FLTK exit.
std::unique_ptr<TBackend> CreateFltkBackend();
