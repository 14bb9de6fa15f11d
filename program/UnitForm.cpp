/*
 * Builds the main window from its layout, binds its one mouse handler, and starts the shared
 * services. It then stretches the paint box over the page panel. A press on the paint box runs the
 * scene's click rule; when that ends the game, the end notice is shown and the application
 * terminates.
 */
#include "UnitForm.h"

#include "Application.h"
#include "FormMainLayout.h"
#include "UnitBmp.h"
#include "UnitCommon.h"
#include "VelkUtility.h"

TFormMain* FormMain = nullptr;

namespace {

// Ties the layout's handler name to the member function through the captured form pointer.
TEventTable FormMainEvents(TFormMain* form) {
  return {
      TEventBinding{"PntMainMouseDown", [form](TObject* sender, TMouseButton button,
                                               TShiftState shift, std::int32_t x, std::int32_t y) {
                      form->PntMainMouseDown(sender, button, shift, x, y);
                    }}};
}

} // namespace

TFormMain::TFormMain(TComponent& owner)
    : TVelkForm(owner, FormMainLayout(), FormMainEvents(this),
                TClientArea{kSceneWidth, kSceneHeight}) {
  PntMain = FindControl<TPaintBox>("PntMain");
  PageMain = FindControl<TPanel>("PageMain");
  try {
    CommonStart(*this);
  } catch (...) {
    // The destructor of a half-built object does not run, so shut down here what did start.
    CommonStop();
    throw;
  }
  FitPanel(*PageMain, TPanelVisibility::Visible);
  PntMain->SetLeft(0);
  PntMain->SetTop(0);
  PntMain->SetWidth(PageMain->Width());
  PntMain->SetHeight(PageMain->Height());
  PaintControls();
}

TFormMain::~TFormMain() {
  CommonStop();
  // Clears the global only when it still points at this window.
  if (FormMain == this)
    FormMain = nullptr;
}

void TFormMain::PntMainMouseDown(TObject*, TMouseButton, TShiftState, std::int32_t, std::int32_t) {
  if (SceneClick(WorldShade()) == TClickOutcome::GameOver) {
    ShowNotice("せかいはふぃわくのかみにおおわれた");
    Application->Terminate();
  }
}
