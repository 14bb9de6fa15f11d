// The program's top-level windows over Win32: they draw what their presenter gives and post their
// input as messages.
#pragma once

#include <memory>

#include "Backend.h"

// Registers the window class every window of the program is made from; once, before the first
// window. Raises EPlatformError with the system's reason when it cannot.
void RegisterWindowClass();

// Makes a window of `presenter`'s asked size, not yet shown; its input is posted to EventQueue()
// as messages for options.Handle. The presenter must outlive it.
std::unique_ptr<TNativeWindow> CreateWindowsWindow(const TNativeWindowOptions& options,
                                                   TPresenter& presenter);

// The Win32 window handle of a window CreateWindowsWindow made, as an untyped pointer (windows.h
// stays out of this header); null for null.
void* Win32HandleOf(TNativeWindow* window);

// The frame Win32 puts around the client area of a window of the given kind.
TFrameExtents FrameExtentsFor(bool resizable, bool maximizable, bool minimizable);
