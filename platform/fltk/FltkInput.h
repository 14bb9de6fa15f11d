// The FLTK event being handled, turned into the typed messages the program reads.
#pragma once

#include "DoubleClick.h"
#include "Messages.h"
#include "Presenter.h"

// Posts the mouse press being handled to `target` at the scene point `presenter` maps it to,
// with the modifiers and buttons held, and the double-click flag when `clicks` finds it the second
// press of one; presses of buttons other than left, middle and right are dropped.
void PostMouseDown(HWND target, const TPresenter& presenter, TDoubleClickRule& clicks);

// Posts the key going down or up to `target` (Alt and F10 by code, any other key as 0), then,
// for a press, one character message per code point it typed.
void PostKey(HWND target, TKeyAction action);
