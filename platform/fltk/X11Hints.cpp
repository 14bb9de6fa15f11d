// EWMH and ICCCM hints over Xlib on FLTK's display connection, and the frame probe.
#include "X11Hints.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <string>

namespace {

// How long to wait for the window manager's frame estimate before placing without it.
constexpr int kFrameEstimateWaitMs = 500;

// ReadFrameExtents by window id, which the probe has without an FLTK window.
bool ReadFrameExtentsOf(Window xid, TFrameExtents& extents) {
  const Atom property = XInternAtom(fl_display, "_NET_FRAME_EXTENTS", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(fl_display, xid, property, 0, 4, False, XA_CARDINAL, &type,
                                        &format, &count, &remaining, &data);
  const bool found = status == Success && type == XA_CARDINAL && format == 32 && count == 4;
  if (found) {
    // Format-32 properties arrive as longs whatever the size of long.
    const auto* values = reinterpret_cast<const long*>(data);
    extents.Left = static_cast<std::int32_t>(values[0]);
    extents.Right = static_cast<std::int32_t>(values[1]);
    extents.Top = static_cast<std::int32_t>(values[2]);
    extents.Bottom = static_cast<std::int32_t>(values[3]);
  }
  if (data != nullptr)
    XFree(data);
  return found;
}

// True when a running EWMH window manager lists `feature` as supported.
bool WindowManagerSupports(const char* feature) {
  const Atom supported = XInternAtom(fl_display, "_NET_SUPPORTED", False);
  const Atom wanted = XInternAtom(fl_display, feature, False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), supported, 0, 4096, False,
                         XA_ATOM, &type, &format, &count, &remaining, &data) == Success &&
      data != nullptr) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    found =
        type == XA_ATOM && format == 32 && std::find(atoms, atoms + count, wanted) != atoms + count;
  }
  if (data != nullptr)
    XFree(data);
  return found;
}

} // namespace

TServerGrab::TServerGrab() {
  XGrabServer(fl_display);
}

TServerGrab::~TServerGrab() {
  XUngrabServer(fl_display);
  XFlush(fl_display);
}

// FLTK writes the legacy names as UTF-8 bytes labelled STRING, which reads as Latin-1.
void SetLegacyNames(Fl_Window& window) {
  const Window xid = fl_xid(&window);
  // The conversion picks character sets by the current locale (GB 2312 for kana in "C"); a UTF-8
  // locale makes Xlib choose JIS X 0208 for Japanese.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::string text = window.label() != nullptr ? window.label() : "";
  char* list[] = {text.data()};
  XTextProperty property{};
  const int status = Xutf8TextListToTextProperty(fl_display, list, 1, XStdICCTextStyle, &property);
  std::setlocale(LC_CTYPE, saved.c_str());
  if (status < Success || property.value == nullptr)
    return;
  XSetWMName(fl_display, xid, &property);
  XSetWMIconName(fl_display, xid, &property);
  XFree(property.value);
}

void MarkAsDialog(Fl_Window& box, Fl_Window* owner) {
  const Window xid = fl_xid(&box);
  const Atom type = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE", False);
  const Atom dialog = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(fl_display, xid, type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dialog), 1);
  if (owner != nullptr)
    XSetTransientForHint(fl_display, xid, fl_xid(owner));
}

bool ReadFrameExtents(Fl_Window& window, TFrameExtents& extents) {
  return ReadFrameExtentsOf(fl_xid(&window), extents);
}

// Asked with _NET_REQUEST_FRAME_EXTENTS, so that a window can be centred frame and all from the
// start. The question goes with a probe window that is never mapped and carries the hints FLTK
// gives a window that cannot be resized, as the frame depends on them.
bool EstimateFrameExtents(TFrameExtents& extents) {
  if (!WindowManagerSupports("_NET_REQUEST_FRAME_EXTENTS"))
    return false;
  constexpr int side = 100;
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  const Window root = RootWindow(fl_display, fl_screen);
  const Window probe = XCreateWindow(fl_display, root, 0, 0, side, side, 0, CopyFromParent,
                                     InputOutput, CopyFromParent, CWEventMask, &attributes);
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = PMinSize | PMaxSize;
  hints->min_width = hints->max_width = side;
  hints->min_height = hints->max_height = side;
  XSetWMNormalHints(fl_display, probe, hints);
  XFree(hints);
  // Motif hints as FLTK sets them: all functions but resizing and maximising.
  const long motif[5] = {1, 1 | 2 | 16, 1, 0, 0};
  const Atom motifAtom = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(fl_display, probe, motifAtom, motifAtom, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);

  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = probe;
  request.xclient.message_type = XInternAtom(fl_display, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  XSendEvent(fl_display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(fl_display);

  const Atom answer = XInternAtom(fl_display, "_NET_FRAME_EXTENTS", False);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrameEstimateWaitMs);
  bool found = false;
  while (!found) {
    XEvent event;
    while (!found && XCheckTypedWindowEvent(fl_display, probe, PropertyNotify, &event))
      found = event.xproperty.atom == answer && ReadFrameExtentsOf(probe, extents);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (found || left.count() <= 0)
      break;
    pollfd connection{ConnectionNumber(fl_display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left.count()));
  }
  XDestroyWindow(fl_display, probe);
  XFlush(fl_display);
  return found;
}
