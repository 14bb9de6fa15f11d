// The window-system backend of the page: the program in a browser, over page.js.
//
// Implements: windows as canvases centred in the page over their presenters, one canvas pixel
// to a device pixel; the device pixel ratio, which the settings reader takes the display scale
// from, and the quiet loop as the page's preferred one; presses of the left, middle and right
// mouse buttons (with modifiers, held buttons and double clicks by the rule every backend keeps)
// and touches, as left presses, read from the page's pointer events and posted to EventQueue()
// as typed messages at the scene point they cover; the modal box as the
// page's <dialog>, which holds the program until it is closed; waits that give the browser its
// turn and end early at a press; the monotonic clock (performance.now), the time of day (or the
// seed the page's address gives, see TimeOfDayMilliseconds), the page's icon and a beep; a
// change of the page's viewport or device pixel ratio (a phone turned, the page zoomed or
// resized) posted to every window as a display change.
// Does not implement: keys (nothing in a page reaches the program's key handling), positions on
// the screen (the page centres its canvases), the close button (closing the tab ends the page
// and the program with it), boxes with more buttons or other icons.
#pragma once

#include <memory>

#include "Backend.h"

// Makes the web backend.
std::unique_ptr<TBackend> CreateWebBackend();

// Shows in the page that the program has ended with `exitStatus` (0, or 1 after a failed
// start-up), says so in the player's language and offers to start again; the page keeps the
// status in document.body.dataset.exitStatus.
void ShowPageEnded(int exitStatus);
