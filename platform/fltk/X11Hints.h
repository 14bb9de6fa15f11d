// What FLTK does not tell the window manager, said over X11 directly: names in an encoding that
// declares itself, dialog type and owner, and the frame around a window, read or asked for.
#pragma once

#include "Backend.h"

class Fl_Window;

// Holds every other client off the server while a window is mapped and described, so that the
// window manager reads its type, owner and names complete (FLTK maps in the same call that
// creates the window).
class TServerGrab {
public:
  TServerGrab();
  ~TServerGrab();
  TServerGrab(const TServerGrab&) = delete;
  TServerGrab& operator=(const TServerGrab&) = delete;
};

// Writes the mapped window's caption again as its legacy WM_NAME and WM_ICON_NAME, in an
// encoding that declares itself (COMPOUND_TEXT for Japanese).
void SetLegacyNames(Fl_Window& window);

// Marks the mapped `box` as a dialog that belongs to `owner` (null: to no window).
void MarkAsDialog(Fl_Window& box, Fl_Window* owner);

// _NET_FRAME_EXTENTS of a mapped window; false when the window manager has not set it.
bool ReadFrameExtents(Fl_Window& window, TFrameExtents& extents);

// The frame the window manager would put around a fixed-size window, asked before any window
// is mapped; false when no window manager answers within half a second.
bool EstimateFrameExtents(TFrameExtents& extents);
