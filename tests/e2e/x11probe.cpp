// A tiny X11 client for the end-to-end tests: what xdotool and xprop cannot do without a window
// manager (send the close request) or only do awkwardly (list the programs' windows with their
// titles, map state and place, with or without a window manager; count pixel colours inside a
// window).
//
//   x11probe list                      one line per top-level window, or per window that a
//                                      window manager framed in one; X and Y are on the screen:
//                                      id<TAB>viewable|unmapped<TAB>WxH+X+Y<TAB>title
//   x11probe close ID                  sends WM_DELETE_WINDOW as a window manager would
//   x11probe close-on-map TITLE SECS   prints "ready" once it watches the screen, then sends
//                                      WM_DELETE_WINDOW to the first window titled TITLE the
//                                      moment it is mapped (or at once if one already is) and
//                                      prints its id; fails when none comes within SECS seconds
//   x11probe pixels ID X Y W H         prints "black=N white=N other=N" for that rectangle
//   x11probe restore ID                asks the window manager to bring back minimised window ID
//                                      and prints the pixels of its very first picture, read
//                                      the moment it is mapped, before the program can paint
//
// Exit code 0 on success, 1 on a bad request or an X failure (with a message on stderr).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "WmDelete.h"

namespace {

bool xFailed = false;

// A window may vanish between listing it and asking about it; that is not a reason to abort.
int RememberXError(Display*, XErrorEvent*) {
  xFailed = true;
  return 0;
}

bool ParseNumber(const char* text, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 0);
  return end != text && *end == '\0';
}

std::string Title(Display* display, Window window) {
  const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count,
                         &remaining, &data) == Success &&
      data != nullptr) {
    if (type == utf8 && format == 8)
      title.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  return title;
}

bool HasWmState(Display* display, Window window) {
  const Atom wmState = XInternAtom(display, "WM_STATE", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, wmState, 0, 0, False, AnyPropertyType, &type, &format,
                         &count, &remaining, &data) == Success &&
      data != nullptr)
    XFree(data);
  return type != None;
}

// A window manager sets WM_STATE on every window it frames, and puts it somewhere inside its
// frame: the first window at or below `window` that carries it, depth first, or 0 if none does.
Window FramedClient(Display* display, Window window) {
  if (HasWmState(display, window))
    return window;
  Window root = 0, parent = 0, found = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count && found == 0; ++i)
      found = FramedClient(display, children[i]);
    if (children != nullptr)
      XFree(children);
  }
  return found;
}

int List(Display* display) {
  const Window screen = DefaultRootWindow(display);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, screen, &root, &parent, &children, &count) == 0)
    return 1;
  for (unsigned int i = 0; i < count; ++i) {
    xFailed = false;
    // Without a window manager the program's window is the top-level one itself.
    Window window = FramedClient(display, children[i]);
    if (window == 0)
      window = children[i];
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    Window child = 0;
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        XTranslateCoordinates(display, window, screen, 0, 0, &x, &y, &child) == 0 || xFailed)
      continue;
    const std::string title = Title(display, window);
    if (xFailed)
      continue;
    std::printf("0x%lx\t%s\t%dx%d+%d+%d\t%s\n", window,
                attributes.map_state == IsViewable ? "viewable" : "unmapped", attributes.width,
                attributes.height, x, y, title.c_str());
  }
  if (children != nullptr)
    XFree(children);
  return 0;
}

int Close(Display* display, Window window) {
  SendWmDelete(display, window);
  return xFailed ? 1 : 0;
}

// Asks to close the first window titled `title` the moment the server maps it: the close a
// player sends by closing the window the instant it appears.
int CloseOnMap(Display* display, const std::string& title, long seconds) {
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  // Only once the server has taken the selection may the program start, or its map could pass
  // unseen.
  XSync(display, False);
  Window target = 0;
  Window parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count && target == 0; ++i) {
      XWindowAttributes attributes{};
      xFailed = false;
      if (XGetWindowAttributes(display, children[i], &attributes) != 0 && !xFailed &&
          attributes.map_state == IsViewable && Title(display, children[i]) == title)
        target = children[i];
    }
    if (children != nullptr)
      XFree(children);
  }
  std::printf("ready\n");
  std::fflush(stdout);
  for (long waited = 0; target == 0 && waited < seconds * 10;) {
    if (XPending(display) == 0) {
      pollfd connection{ConnectionNumber(display), POLLIN, 0};
      if (poll(&connection, 1, 100) == 0)
        ++waited;
      continue;
    }
    XEvent event{};
    XNextEvent(display, &event);
    // The title is set before the window is mapped, so a map without it is someone else's.
    if (event.type == MapNotify && Title(display, event.xmap.window) == title)
      target = event.xmap.window;
  }
  if (target == 0) {
    std::fprintf(stderr, "x11probe: no window titled %s was mapped within %ld s\n", title.c_str(),
                 seconds);
    return 1;
  }
  const int result = Close(display, target);
  std::printf("0x%lx\n", target);
  return result;
}

int CountPixels(XImage* image);

int Restore(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0 || xFailed)
    return 1;
  if (attributes.map_state == IsViewable) {
    std::fprintf(stderr, "x11probe: window 0x%lx is not minimised\n", window);
    return 1;
  }
  XSelectInput(display, window, StructureNotifyMask);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2; // from a pager, as a task bar would
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
  // The wait is bounded so that a window manager that ignores the request fails the test.
  for (int waited = 0; waited < 100; ++waited) {
    if (XCheckTypedWindowEvent(display, window, MapNotify, &event)) {
      // The window manager maps and moves its frame around the window just after; read the
      // first picture that can be read whole (a round trip apiece: thousands take well under 1 s).
      for (int tries = 0; tries < 5000; ++tries) {
        xFailed = false;
        XImage* image =
            XGetImage(display, window, 0, 0, static_cast<unsigned int>(attributes.width),
                      static_cast<unsigned int>(attributes.height), AllPlanes, ZPixmap);
        if (image != nullptr && !xFailed)
          return CountPixels(image);
        if (image != nullptr)
          XDestroyImage(image);
      }
      break;
    }
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, 100);
  }
  std::fprintf(stderr, "x11probe: window 0x%lx was not mapped again\n", window);
  return 1;
}

int Pixels(Display* display, Window window, int x, int y, unsigned int width, unsigned int height) {
  XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
  if (image == nullptr || xFailed) {
    std::fprintf(stderr, "x11probe: cannot read the pixels of window 0x%lx\n", window);
    return 1;
  }
  return CountPixels(image);
}

// Prints the colour counts of a picture and frees it.
int CountPixels(XImage* image) {
  long black = 0, white = 0, other = 0;
  for (int row = 0; row < image->height; ++row) {
    for (int column = 0; column < image->width; ++column) {
      const unsigned long pixel =
          XGetPixel(image, column, row) & (image->red_mask | image->green_mask | image->blue_mask);
      if (pixel == 0)
        ++black;
      else if (pixel == (image->red_mask | image->green_mask | image->blue_mask))
        ++white;
      else
        ++other;
    }
  }
  XDestroyImage(image);
  std::printf("black=%ld white=%ld other=%ld\n", black, white, other);
  return 0;
}

int Usage() {
  std::fprintf(stderr, "usage: x11probe list | close ID | close-on-map TITLE SECONDS | restore ID |"
                       " pixels ID X Y W H\n");
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2)
    return Usage();
  const std::string command = argv[1];
  // close-on-map takes a title and a number of seconds; the others take numbers only.
  const bool closeOnMap = command == "close-on-map";
  long values[5] = {};
  for (int i = closeOnMap ? 3 : 2; i < argc && i < 7; ++i)
    if (!ParseNumber(argv[i], values[i - 2]))
      return Usage();
  const bool valid = (command == "list" && argc == 2) ||
                     ((command == "close" || command == "restore") && argc == 3) ||
                     (command == "pixels" && argc == 7 && values[3] > 0 && values[4] > 0) ||
                     (closeOnMap && argc == 4 && values[1] > 0);
  if (!valid)
    return Usage();

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x11probe: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(RememberXError);
  const auto window = static_cast<Window>(values[0]);
  int result = 1;
  if (closeOnMap)
    result = CloseOnMap(display, argv[2], values[1]);
  else if (command == "list")
    result = List(display);
  else if (command == "close")
    result = Close(display, window);
  else if (command == "restore")
    result = Restore(display, window);
  else
    result = Pixels(display, window, static_cast<int>(values[1]), static_cast<int>(values[2]),
                    static_cast<unsigned int>(values[3]), static_cast<unsigned int>(values[4]));
  XCloseDisplay(display);
  return result;
}
