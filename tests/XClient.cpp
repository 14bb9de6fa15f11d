/*
 * An Xlib client that opens its own display connection and inspects and drives top-level windows
 * for tests. It waits for a viewable window, reads size hints and single pixels, replaces the
 * root's resource string, resizes windows and sends the close request. The Display pointer is
 * stored untyped and cast back in each method.
 */
#include "XClient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "e2e/WmDelete.h"

namespace {

Display* AsDisplay(void* display) {
  return static_cast<Display*>(display);
}

// A window may vanish between listing it and asking about it; that is not a failure.
int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

} // namespace

// XOpenDisplay(nullptr) reads DISPLAY and may give null, which Connected reports. The error
// handler applies to every display in the process.
TXClient::TXClient() : display_(XOpenDisplay(nullptr)) {
  XSetErrorHandler(IgnoreError);
}

TXClient::~TXClient() {
  if (display_ != nullptr)
    XCloseDisplay(AsDisplay(display_));
}

std::uint64_t TXClient::AwaitViewableWindow(double seconds, std::uint64_t except, void (*pump)()) {
  Display* display = AsDisplay(display_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The do-while looks at least once even with zero seconds, pumps before each look and sleeps 10
  // ms between looks.
  do {
    if (pump != nullptr)
      pump();
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    Window found = 0;
    // XQueryTree lists children bottom to top, so the last match kept is the topmost one. The
    // width test skips windows one pixel wide.
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (children[i] != except && XGetWindowAttributes(display, children[i], &attributes) != 0 &&
          attributes.map_state == IsViewable && attributes.width > 1)
        found = children[i];
    }
    if (children != nullptr)
      XFree(children);
    if (found != 0)
      return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return 0;
}

bool TXClient::SizeLimits(std::uint64_t window, int& minWidth, int& minHeight, int& maxWidth,
                          int& maxHeight) {
  XSizeHints hints{};
  long supplied = 0;
  // Both a minimum and a maximum size must be present, otherwise false is returned and the outputs
  // are left untouched.
  if (XGetWMNormalHints(AsDisplay(display_), window, &hints, &supplied) == 0 ||
      (hints.flags & PMinSize) == 0 || (hints.flags & PMaxSize) == 0)
    return false;
  minWidth = hints.min_width;
  minHeight = hints.min_height;
  maxWidth = hints.max_width;
  maxHeight = hints.max_height;
  return true;
}

std::uint32_t TXClient::PixelRgb(std::uint64_t window, int x, int y) {
  XImage* image = XGetImage(AsDisplay(display_), window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr)
    return 0;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  // Each channel is shifted down to its mask's lowest bit and scaled to 0..255. For example, a
  // 5-bit mask 0xF800 holding 31 gives 31·255/31 = 255.
  const auto channel = [pixel](unsigned long mask) {
    if (mask == 0)
      return 0u;
    unsigned long value = pixel & mask;
    while ((mask & 1) == 0) {
      mask >>= 1;
      value >>= 1;
    }
    return static_cast<unsigned>(value * 255 / mask);
  };
  const std::uint32_t rgb = (channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) |
                            channel(image->blue_mask);
  XDestroyImage(image);
  return rgb;
}

void TXClient::SendClose(std::uint64_t window) {
  SendWmDelete(AsDisplay(display_), window);
}

void TXClient::SetResources(const char* text) {
  Display* display = AsDisplay(display_);
  // The RESOURCE_MANAGER string on the root window is replaced, and XSync returns only after the
  // server has applied the change.
  XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(text),
                  static_cast<int>(std::strlen(text)));
  XSync(display, False);
}

void TXClient::Resize(std::uint64_t window, int width, int height) {
  // XSync makes sure the server has processed the resize before this returns.
  XResizeWindow(AsDisplay(display_), window, static_cast<unsigned>(width),
                static_cast<unsigned>(height));
  XSync(AsDisplay(display_), False);
}
