// The system's own modal box, MessageBoxW: the text, an OK button and an optional stop icon.
#pragma once

#include "Backend.h"

// Shows `box` and returns when it is closed. The box belongs to box.Owner when that is one of
// our windows on screen (which it disables meanwhile, so the window takes no input) and is
// centred over it; else it stands alone, centred on the screen. The system lays it out for its
// own DPI; box.Scale is not applied again.
void RunMessageBox(const TMessageBoxOptions& box);
