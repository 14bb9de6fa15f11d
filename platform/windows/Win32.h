// windows.h for the Windows backend's own sources, included after every header of ours.
//
// The design's names and Win32's overlap. Our HWND (Messages.h) is the design's window handle, a
// number the event queue hands out; Win32's is a pointer to a window of the system. Here Win32's
// is read under the name Win32HWND, and HWND keeps meaning ours. WM_USER, VK_MENU and VK_F10 are
// the same numbers in both. windows.h makes CreateWindow and MessageBox macros for their A and W
// pairs; here they are the names of our own interface, and these sources call the W functions by
// their full names. No header that others include sees windows.h.
#pragma once

#include <string>
#include <string_view>

#ifdef HWND
#error "Win32.h: HWND is already a macro"
#endif
#define HWND Win32HWND
#include <windows.h>
#undef HWND
#undef CreateWindow
#undef MessageBox

// `text` (UTF-8) as Win32's wide calls take it.
inline std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty())
    return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

// `text` (UTF-16) as UTF-8.
inline std::string Utf8FromWide(std::wstring_view text) {
  if (text.empty())
    return {};
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

// The system's text for error `code` (a GetLastError value), as UTF-8 without the line end.
inline std::string SystemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer != nullptr ? std::wstring_view(buffer, length) : std::wstring_view());
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
    text.pop_back();
  if (text.empty())
    return "error " + std::to_string(code);
  return Utf8FromWide(text);
}
