// The window-system backend of the Windows program: Win32 itself.
//
// Implements: fixed-size top-level windows (resizable ones when asked) with a caption, icon and
// position; each window asks for its presenter's size, tells the presenter the size it really
// got and draws the presenter's enlarged picture, centred on white; presses of the left, middle
// and right buttons (with modifiers, held buttons and double clicks by the one double-click rule)
// at the scene point the presenter maps them to, key presses and releases (Alt and F10 by code,
// every other key as code 0; withheld from the system, so no key opens the window menu or closes
// the window), typed characters (by code point), the close button and uncovering, all posted to
// EventQueue() as typed messages; the system's modal box (MessageBoxW) with an OK button and an
// optional stop icon; the screen's size and work area, the window frame and the system's DPI;
// the monotonic clock, the time of day and the beep.
// Does not implement: other mouse buttons or the wheel, mouse moves and releases, key codes for
// keys other than Alt and F10, minimised or maximised starts, hiding a window, boxes with more
// buttons or other icons, a box laid out at a scale of its own (the system sizes its boxes for
// its DPI), a change of DPI while running (a window moved to another monitor keeps its size),
// more than one screen (the primary one is the screen).
#pragma once

#include <memory>
#include <string>

#include "Backend.h"

// Registers the program's window class and makes the backend.
std::unique_ptr<TBackend> CreateWindowsBackend();

// Shows `text` in the system's box with the stop icon, under `caption`, with no window: for what
// ends the program before it has a backend.
void ShowStartupError(const std::string& text, const std::string& caption);
