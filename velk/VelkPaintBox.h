// Showing a bitmap on a window's paint box: window code only, so the scene, which draws the
// bitmaps, compiles and links without the forms.
#pragma once

#include "Forms.h"
#include "VelkBmp.h"

// Copies the whole picture onto the paint box at (0, 0).
void CopyToPaintBox(TVelkBitmap& bitmap, TPaintBox& box);
