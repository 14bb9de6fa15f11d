// Window messages: typed input events, the messages a program posts itself, and the event queue
// that holds them together with the registry of live windows.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <variant>
#include <vector>

#include "DesktopSettings.h"
#include "FlagSet.h"

// Identifies a form's native window within this process; 0 is no window.
using HWND = std::uint32_t;

// The first number for a program's own messages, as the Windows API numbers it.
constexpr std::uint32_t WM_USER = 0x0400;

// The number of a message a program posts to its own windows with PostMessageA: WM_USER plus an
// offset, as the Windows API numbers a program's private messages, so it never stands for a
// message of the window system. Such a message carries no parameters.
class TUserMessage {
public:
  // The message numbered WM_USER.
  constexpr TUserMessage() = default;
  // The message numbered WM_USER + offset.
  static constexpr TUserMessage AtOffset(std::uint32_t offset) {
    return TUserMessage(WM_USER + offset);
  }
  constexpr bool operator==(const TUserMessage&) const = default;

private:
  explicit constexpr TUserMessage(std::uint32_t number) : number_(number) {}
  std::uint32_t number_ = WM_USER;
};

// Key codes a backend reports for the keys the keyboard hook tells apart. Every other key may
// carry any other code.
constexpr std::uint32_t VK_MENU = 18; // Alt
constexpr std::uint32_t VK_F10 = 121;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

enum class TShiftFlag : std::uint8_t {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
  ssDouble = 64
};

// The modifier keys and buttons held during an input event.
using TShiftState = TFlagSet<TShiftFlag>;

// A program's own message, posted to one of its windows with PostMessageA.
struct TPostedMessage {
  TUserMessage Msg;
};

// Ends the message loop that takes it; posted with PostQuitMessage, addressed to no window.
struct TQuitMessage {};

// A mouse button going down at a client position. Shift holds the modifiers and the buttons
// down (the pressed one included), and ssDouble for the second press of a double click.
struct TMouseDownMessage {
  TMouseButton Button = TMouseButton::mbLeft;
  TShiftState Shift;
  std::int32_t X = 0;
  std::int32_t Y = 0;
};

enum class TKeyAction { Down, Up, Character };

// A key going down or up (Code: VK_MENU, VK_F10 or some other code), or a typed character
// (Code: its Unicode code point).
struct TKeyMessage {
  TKeyAction Action = TKeyAction::Down;
  std::uint32_t Code = 0;
};

// The user asked to close the window (its close button or window menu).
struct TCloseMessage {};

// The window system uncovered the window: its content must be painted again.
struct TPaintMessage {};

// The display the window is on changed its size, its work area or its resolution (a phone
// turned, a browser zoomed, a window moved to a denser screen): its scale must be chosen again.
// System is what the window system now says of its display.
struct TDisplayChangedMessage {
  TSystemSettings System;
};

using TMessageBody = std::variant<TPostedMessage, TQuitMessage, TMouseDownMessage, TKeyMessage,
                                  TCloseMessage, TPaintMessage, TDisplayChangedMessage>;

struct TMessage {
  HWND Handle = 0;
  TMessageBody Body;
};

class TForm;

// The user-interface thread's queue of messages and the registry of the windows they go to.
class TEventQueue {
public:
  // Gives `form` a handle, so messages can be posted to it.
  HWND Register(TForm& form);
  // Forgets a handle; the messages queued for it are dropped.
  void Unregister(HWND handle);
  // The live form with that handle, or null.
  TForm* Find(HWND handle) const;
  // The live forms, in the order they got their handles (which is when their windows were made).
  std::vector<TForm*> Forms() const;
  // Calls `visit` with each live form, in the same order, without copying the list: the loop does
  // it on every pass. `visit` must not register or unregister a form.
  template <class TVisit> void ForEachForm(TVisit&& visit) const {
    for (const auto& entry : forms_)
      visit(*entry.second);
  }

  // Appends a message for a live window; false (nothing queued) when `handle` names none.
  bool Post(HWND handle, const TMessageBody& body);
  // Appends the quit message, addressed to no window.
  void PostQuit();
  // Takes the oldest message; false when the queue is empty.
  bool Take(TMessage& message);
  // True when a message is queued.
  bool HasPending() const { return !messages_.empty(); }
  // Drops every queued mouse press and key message.
  void DiscardInput();

private:
  std::deque<TMessage> messages_;
  std::vector<std::pair<HWND, TForm*>> forms_;
  HWND nextHandle_ = 1;
};

// This thread's queue. Windows keeps one per thread; so do we, which keeps a stray thread from
// ever touching the user-interface queue.
TEventQueue& EventQueue();

// Posts the program's own message `msg` to a live window's queue; false when `handle` names none.
bool PostMessageA(HWND handle, TUserMessage msg);
// Posts the quit message, which ends the message loop that takes it. This layer's loop returns no
// exit code, so the message carries none.
void PostQuitMessage();
