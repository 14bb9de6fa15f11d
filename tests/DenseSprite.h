// The heaviest sprite the scene can be given, shared by the frame tests and the benchmarks.
#pragma once

#include <memory>

#include "UnitBmp.h"
#include "VelkBmp.h"

// Makes the scene's sprite all red, the size of the scan area, keyed to a green top-left pixel,
// and collects its roots: every other pixel, 19,999 of them.
inline void UseDenseSprite() {
  Sprite = std::make_unique<TVelkBitmap>();
  Sprite->Allocate(kScanWidth, kScanHeight, PixelRed);
  Sprite->FRows[0][0] = TPixel{0, 255, 0};
  Sprite->SetTransparentFromPixel(0, 0);
  CollectRoots();
}
