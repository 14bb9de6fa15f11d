// A window for the support library's tests: the layout of the program's main window in
// miniature, recording what reaches its message handler and its paint box's event.
#pragma once

#include <cstdint>
#include <vector>

#include "Application.h"
#include "VelkForm.h"

TFormLayout TestLayout() {
  TFormLayout layout;
  layout.Caption = "test";
  layout.BorderStyle = TBorderStyle::bsSingle;
  layout.ClientWidth = 737;
  layout.ClientHeight = 510;
  layout.Controls = {
      TControlLayout{"Page", TControlKind::Panel, "", 24, 24, 500, 300, false, clWhite, ""},
      TControlLayout{"Box", TControlKind::PaintBox, "Page", 8, 8, 225, 233, true, clBtnFace,
                     "BoxMouseDown"}};
  return layout;
}

// What reached the paint box's mouse-down event.
struct TPress {
  TObject* sender;
  TMouseButton button;
  TShiftState shift;
  std::int32_t x, y;
};

// Records what reaches the window's message handler and the paint box's event.
class TestForm : public TVelkForm {
public:
  explicit TestForm(TApplication& owner, TClientArea preset = {400, 256})
      : TVelkForm(owner, TestLayout(), Events(this), preset) {}
  void WndProc(TMessage& message) override {
    delivered.push_back(message);
    TVelkForm::WndProc(message);
  }
  std::vector<TMessage> delivered;
  std::vector<TPress> presses;

private:
  static TEventTable Events(TestForm* form) {
    return {TEventBinding{"BoxMouseDown", [form](TObject* sender, TMouseButton button,
                                                 TShiftState shift, std::int32_t x,
                                                 std::int32_t y) {
                            form->presses.push_back(TPress{sender, button, shift, x, y});
                          }}};
  }
};
