// Each window asks for its presenter's size and tells the presenter the size it really has; it
// draws the presenter's enlarged picture and paints white what the picture leaves uncovered, in
// WM_PAINT with one SetDIBitsToDevice; presses go out through the input mapping as messages for
// the window's handle, at the scene point the presenter maps them to. Alt, F10 and every other
// key stay away from the system's own handling: no menu mode, and no key closes the window.
#include "WindowsWindow.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Errors.h"
#include "WindowIcon.h"
#include "WindowsInput.h"

#include "Win32.h"

namespace {

constexpr const wchar_t* kClassName = L"Porumina";

DWORD StyleFor(bool resizable, bool maximizable, bool minimizable) {
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  if (resizable)
    style |= WS_THICKFRAME;
  if (maximizable)
    style |= WS_MAXIMIZEBOX;
  if (minimizable)
    style |= WS_MINIMIZEBOX;
  return style;
}

LRESULT CALLBACK WindowProcedure(Win32HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class TWindowsWindow final : public TNativeWindow {
public:
  TWindowsWindow(const TNativeWindowOptions& options, TPresenter& presenter)
      : presenter_(presenter), handle_(options.Handle),
        style_(StyleFor(options.Resizable, options.Maximizable, options.Minimizable)) {
    const RECT outer = OuterFor(presenter_.AskedSize());
    Win32HWND made =
        CreateWindowExW(0, kClassName, WideFromUtf8(options.Caption).c_str(), style_, CW_USEDEFAULT,
                        CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, nullptr,
                        nullptr, GetModuleHandleW(nullptr), this);
    if (made == nullptr)
      throw EPlatformError("CreateWindowExW: " + SystemMessage(GetLastError()));
    TellPresenterSize();
  }

  ~TWindowsWindow() override {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    if (icon_ != nullptr)
      DestroyIcon(icon_);
  }
  TWindowsWindow(const TWindowsWindow&) = delete;
  TWindowsWindow& operator=(const TWindowsWindow&) = delete;

  // --- TNativeWindow
  void AskSize() override {
    const RECT outer = OuterFor(presenter_.AskedSize());
    SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    TellPresenterSize();
  }

  void SetPosition(std::int32_t left, std::int32_t top) override {
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void SetIcon(const TBitmap& picture, TColor transparent) override {
    const std::vector<std::uint8_t> rgba = WindowIconRgba(picture, transparent);
    if (rgba.empty())
      return;
    // A top-down 32-bit picture with alpha, in Win32's blue, green, red order.
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof(header);
    header.bV5Width = kWindowIconSide;
    header.bV5Height = -kWindowIconSide;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (colour == nullptr)
      return;
    auto* out = static_cast<std::uint8_t*>(bits);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
      out[i] = rgba[i + 2];
      out[i + 1] = rgba[i + 1];
      out[i + 2] = rgba[i];
      out[i + 3] = rgba[i + 3];
    }
    // The alpha decides; the mask is only there because an icon must have one.
    HBITMAP mask = CreateBitmap(kWindowIconSide, kWindowIconSide, 1, 1, nullptr);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colour);
    DeleteObject(mask);
    if (icon == nullptr)
      return;
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    if (icon_ != nullptr)
      DestroyIcon(icon_);
    icon_ = icon;
  }

  void Show() override {
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
  }

  // The picture is enlarged when drawn: the window's size may change before then.
  void Redraw() override {
    redrawAsked_ = true;
    InvalidateRect(window_, nullptr, FALSE);
  }

  bool OnScreen() override { return IsWindowVisible(window_) != 0 && IsIconic(window_) == 0; }

  Win32HWND Window() const { return window_; }
  // The window procedure hands the window over as soon as it exists, before CreateWindowExW
  // returns: the messages of its making come to Handle already.
  void Attach(Win32HWND window) { window_ = window; }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1; // WM_PAINT covers every pixel
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED)
        TellPresenterSize();
      return 0;
    case WM_LBUTTONDOWN:
      Press(TMouseButton::mbLeft, wParam, lParam);
      return 0;
    case WM_RBUTTONDOWN:
      Press(TMouseButton::mbRight, wParam, lParam);
      return 0;
    case WM_MBUTTONDOWN:
      Press(TMouseButton::mbMiddle, wParam, lParam);
      return 0;
    // Every key, Alt and F10 among them, ends here: DefWindowProc would open the window menu's
    // menu mode on Alt or F10 and close the window on Alt+F4.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      PostKey(handle_, TKeyAction::Down, wParam);
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      PostKey(handle_, TKeyAction::Up, wParam);
      return 0;
    case WM_CHAR:
      characters_.Post(handle_, wParam);
      return 0;
    case WM_SYSCHAR:
      return 0; // Alt with a letter: no menu mnemonic, no beep
    case WM_SYSCOMMAND:
      // The menu mode a key would start; the window menu opened with the mouse still works.
      if ((wParam & 0xFFF0) == SC_KEYMENU)
        return 0;
      break;
    case WM_CLOSE:
      // The close button or the window menu: the program decides.
      EventQueue().Post(handle_, TCloseMessage{});
      return 0;
    default:
      break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
  }

private:
  RECT OuterFor(TSize client) const {
    RECT outer{0, 0, std::max(client.Width, 1), std::max(client.Height, 1)};
    AdjustWindowRectEx(&outer, style_, FALSE, 0);
    return outer;
  }

  void TellPresenterSize() {
    RECT client{};
    GetClientRect(window_, &client);
    presenter_.SetWindowSize(client.right - client.left, client.bottom - client.top);
  }

  void Press(TMouseButton button, WPARAM keys, LPARAM where) {
    // Client coordinates are signed 16-bit halves of lParam.
    const auto x = static_cast<std::int16_t>(where & 0xFFFF);
    const auto y = static_cast<std::int16_t>((where >> 16) & 0xFFFF);
    PostMouseDown(handle_, button, keys, x, y, static_cast<std::uint32_t>(GetMessageTime()),
                  presenter_, clicks_);
  }

  void Paint() {
    // A paint the program did not ask for is the system uncovering the window: the program
    // paints its content again, as it would on Windows.
    if (!redrawAsked_)
      EventQueue().Post(handle_, TPaintMessage{});
    redrawAsked_ = false;
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window_, &paint);
    const TPresentedImage image = presenter_.Image();
    if (image.Rows != nullptr && image.Width > 0 && image.Height > 0) {
      // A DIB's rows are blue, green, red and start on four-byte boundaries.
      const std::size_t stride = (static_cast<std::size_t>(image.Width) * 3 + 3) & ~std::size_t{3};
      bgr_.resize(stride * static_cast<std::size_t>(image.Height));
      for (std::int32_t y = 0; y < image.Height; ++y) {
        const std::uint8_t* in = image.Rows + image.RowBytes * static_cast<std::size_t>(y);
        std::uint8_t* out = bgr_.data() + stride * static_cast<std::size_t>(y);
        for (std::int32_t x = 0; x < image.Width; ++x, in += 3, out += 3) {
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
        }
      }
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof(info.bmiHeader);
      info.bmiHeader.biWidth = image.Width;
      info.bmiHeader.biHeight = -image.Height; // top-down
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 24;
      info.bmiHeader.biCompression = BI_RGB;
      SetDIBitsToDevice(dc, image.Left, image.Top, static_cast<DWORD>(image.Width),
                        static_cast<DWORD>(image.Height), 0, 0, 0, static_cast<UINT>(image.Height),
                        bgr_.data(), &info, DIB_RGB_COLORS);
    }
    const TPresentedBorder border = presenter_.Border();
    auto* white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    for (const TRect& band : {border.Top, border.Bottom, border.Left, border.Right}) {
      if (band.Right > band.Left && band.Bottom > band.Top) {
        const RECT rect{band.Left, band.Top, band.Right, band.Bottom};
        FillRect(dc, &rect, white);
      }
    }
    EndPaint(window_, &paint);
  }

  TPresenter& presenter_;
  HWND handle_;
  DWORD style_;
  Win32HWND window_ = nullptr;
  HICON icon_ = nullptr;
  bool redrawAsked_ = false;
  TDoubleClickRule clicks_;
  TCharacterInput characters_;
  std::vector<std::uint8_t> bgr_;
};

LRESULT CALLBACK WindowProcedure(Win32HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* made = static_cast<TWindowsWindow*>(create->lpCreateParams);
    made->Attach(window);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made));
  }
  auto* ours = reinterpret_cast<TWindowsWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages before WM_NCCREATE and after the window is forgotten take the default.
  if (ours == nullptr)
    return DefWindowProcW(window, message, wParam, lParam);
  return ours->Handle(message, wParam, lParam);
}

} // namespace

void RegisterWindowClass() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  // No CS_DBLCLKS: double clicks are the one rule's (DoubleClick.h), not the system's.
  windowClass.style = 0;
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  // The program's icon (porumina.rc) until the program sets its own, and in the task switcher.
  windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(1));
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
  // White wherever the system shows the window before its first paint.
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = kClassName;
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw EPlatformError("RegisterClassExW: " + SystemMessage(GetLastError()));
}

std::unique_ptr<TNativeWindow> CreateWindowsWindow(const TNativeWindowOptions& options,
                                                   TPresenter& presenter) {
  return std::make_unique<TWindowsWindow>(options, presenter);
}

void* Win32HandleOf(TNativeWindow* window) {
  auto* ours = dynamic_cast<TWindowsWindow*>(window);
  return ours != nullptr ? ours->Window() : nullptr;
}

TFrameExtents FrameExtentsFor(bool resizable, bool maximizable, bool minimizable) {
  RECT outer{0, 0, 0, 0};
  AdjustWindowRectEx(&outer, StyleFor(resizable, maximizable, minimizable), FALSE, 0);
  return TFrameExtents{-outer.left, -outer.top, outer.right, outer.bottom};
}
