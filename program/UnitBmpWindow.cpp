// The scene's frame as the window shows it. It reaches the main window, so it is built with the
// program rather than with the scene library, which draws without any window.
#include "UnitBmp.h"
#include "UnitForm.h"

void SceneTick() {
  DrawScene();
  BackBuffer->CopyToPaintBox(*FormMain->PntMain);
  // After the drawing, so a lower level shows only in the next frame.
  SinkLevel();
}
