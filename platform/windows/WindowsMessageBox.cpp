#include "WindowsMessageBox.h"

#include "WindowsWindow.h"

#include "Win32.h"

void RunMessageBox(const TMessageBoxOptions& box) {
  Win32HWND owner = nullptr;
  if (box.Owner != nullptr && box.Owner->OnScreen())
    owner = static_cast<Win32HWND>(Win32HandleOf(box.Owner));
  UINT style = MB_OK | MB_SETFOREGROUND;
  if (box.Icon == TBoxIcon::Stop)
    style |= MB_ICONSTOP;
  // A box with no window to belong to still holds the program: task-modal.
  if (owner == nullptr)
    style |= MB_TASKMODAL;
  MessageBoxW(owner, WideFromUtf8(box.Text).c_str(), WideFromUtf8(box.Caption).c_str(), style);
}
