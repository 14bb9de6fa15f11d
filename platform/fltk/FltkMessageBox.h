// The modal message box of our own: the text, an OK button and an optional stop icon, laid out
// as Windows lays out its boxes.
#pragma once

#include <cstdint>
#include <string>

#include "Backend.h"

class Fl_Window;

// Shows a modal box with `text`, an OK button and `icon`, centred over `owner` (null, or a window
// not on screen: over the screen's work area), with its font, margins and button `scale` times
// their usual size, and returns when it is closed.
void RunMessageBox(const std::string& text, const std::string& caption, TBoxIcon icon,
                   Fl_Window* owner, std::int32_t scale);
