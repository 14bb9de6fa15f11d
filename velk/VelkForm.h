// Base window of the program: client-area preset, deferred loop start, Alt/F10 filter.
#pragma once

#include <cstdint>

#include "Forms.h"

// Posted by a window to itself to start its loop procedure once the message loop runs.
constexpr TUserMessage WM_STARTLOOP = TUserMessage::AtOffset(10);

// A loop procedure: no arguments, no result, not bound to an object.
using TLoopProc = void (*)();

// The client size a derived window asks for before the base construction runs.
struct TClientArea {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

enum class TPanelVisibility { Hidden, Visible };

class TVelkForm : public TForm {
public:
  // Builds the window from `layout`, applies `preset` as its client size and centres it.
  TVelkForm(TComponent& owner, const TFormLayout& layout, const TEventTable& events,
            TClientArea preset = {});

  // Stores a client size; only the construction reads it, so a later call changes nothing.
  void SetClientArea(std::int32_t width, std::int32_t height);
  // Stores `proc` and posts WM_STARTLOOP to this window, which runs it from the message loop.
  void SetLoopProc(TLoopProc proc);
  // Puts `panel` over the whole client area and shows or hides it.
  void FitPanel(TPanel& panel, TPanelVisibility visibility);

  // WM_STARTLOOP runs the loop procedure; every other message goes on to the form's handling.
  void WndProc(TMessage& message) override;
  // Withholds key messages with code 18 (Alt) or 121 (F10), key presses, releases and
  // characters alike, so the character y (121) is withheld too.
  bool IsKeyWithheld(const TKeyMessage& key) override;

private:
  std::int32_t FClientAreaWidth = 0;
  std::int32_t FClientAreaHeight = 0;
  TLoopProc FLoopProc = nullptr;
};
