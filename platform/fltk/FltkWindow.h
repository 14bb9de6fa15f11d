// The program's top-level windows over FLTK: they show the presented surface, post their input
// as messages and keep their place once the window manager has framed them.
#pragma once

#include <cstdint>
#include <memory>

#include "Backend.h"

class Fl_Window;

// Makes a window for `options`, `scale` times their client size, not yet shown; its input is
// posted to EventQueue() as messages for options.Handle.
std::unique_ptr<TNativeWindow> CreateFltkWindow(const TNativeWindowOptions& options,
                                                std::int32_t scale);

// Moves each window placed before its frame was known to where it was meant to be, once the
// window manager has announced the frame; called after every pump.
void SettlePlacements();

// The frame around our windows: read from a mapped one, else the last one known (the first time,
// the window manager's estimate); none when nothing is known.
TFrameExtents CurrentFrameExtents();

// The scale `window` was made with if it is one of ours; 0 otherwise.
std::int32_t ScaleOf(const Fl_Window* window);

// Posts the close message of `window` if it is one of ours and returns true; false otherwise.
bool PostCloseRequest(const Fl_Window* window);

// The window a message box belongs to: the last made of ours that is on screen; null when none is.
Fl_Window* MessageBoxOwner();
