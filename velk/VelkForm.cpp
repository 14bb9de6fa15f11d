#include "VelkForm.h"

#include <variant>

#include "Errors.h"

TVelkForm::TVelkForm(TComponent& owner, const TFormLayout& layout, const TEventTable& events,
                     TClientArea preset)
    : TForm(owner, layout, events) {
  SetClientArea(preset.Width, preset.Height);
  SetClientWidth(FClientAreaWidth);
  SetClientHeight(FClientAreaHeight);
  SetLeft(CheckedSub(Screen.Width(), Width()) / 2);
  SetTop(CheckedSub(Screen.Height(), Height()) / 2);
}

void TVelkForm::SetClientArea(std::int32_t width, std::int32_t height) {
  FClientAreaWidth = width;
  FClientAreaHeight = height;
}

void TVelkForm::SetLoopProc(TLoopProc proc) {
  FLoopProc = proc;
  PostMessageA(Handle(), WM_STARTLOOP);
}

void TVelkForm::FitPanel(TPanel& panel, TPanelVisibility visibility) {
  panel.SetLeft(0);
  panel.SetTop(0);
  panel.SetWidth(ClientWidth());
  panel.SetHeight(ClientHeight());
  panel.SetVisible(visibility == TPanelVisibility::Visible);
}

void TVelkForm::WndProc(TMessage& message) {
  const auto* posted = std::get_if<TPostedMessage>(&message.Body);
  if (posted != nullptr && posted->Msg == WM_STARTLOOP) {
    // Only SetLoopProc posts this, after storing a procedure; a stray one has nothing to run.
    if (FLoopProc != nullptr)
      FLoopProc();
    return;
  }
  TForm::WndProc(message);
}

bool TVelkForm::IsKeyWithheld(const TKeyMessage& key) {
  // Alone, either key would put a Windows window into its menu mode; neither reaches us.
  return key.Code == VK_MENU || key.Code == VK_F10;
}
