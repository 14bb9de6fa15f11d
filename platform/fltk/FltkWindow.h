// The program's top-level windows over FLTK: they draw what their presenter gives, post their
// input as messages and keep their place once the window manager has framed them.
#pragma once

#include <memory>
#include <vector>

#include "Backend.h"

class Fl_Window;
class TFltkWindow;

// The backend's own record of its windows, handed to each window when it is made: which are
// live, and the frame the window manager puts around them.
class TFltkWindowList {
public:
  TFltkWindowList() = default;
  TFltkWindowList(const TFltkWindowList&) = delete;
  TFltkWindowList& operator=(const TFltkWindowList&) = delete;

  // The frame around our windows: read from a mapped one, else the last one known (the first
  // time, the window manager's estimate); none when nothing is known.
  TFrameExtents FrameExtents();
  // Moves each window placed before its frame was known to where it was meant to be, once the
  // window manager has announced the frame; called after every pump.
  void SettlePlacements();

  // A window made with this list joins it.
  void Add(TFltkWindow& window);
  // A window leaves the list when it is destroyed.
  void Remove(TFltkWindow& window);
  // Records the frame a window has just read from the window manager.
  void Learn(const TFrameExtents& frame) { known_ = frame; }

private:
  std::vector<TFltkWindow*> live_;
  TFrameExtents known_; // frames look alike under one window manager
  bool estimated_ = false;
};

// Makes a window of `presenter`'s asked size, not yet shown, that joins `windows`; its input is
// posted to EventQueue() as messages for options.Handle. Both must outlive it.
std::unique_ptr<TNativeWindow> CreateFltkWindow(const TNativeWindowOptions& options,
                                                TPresenter& presenter, TFltkWindowList& windows);

// Posts the close message of `window` if it is one of ours and returns true; false otherwise.
bool PostCloseRequest(Fl_Window* window);

// The FLTK window of a window CreateFltkWindow made; null for null.
Fl_Window* FltkWindowOf(TNativeWindow* window);
