/*
 * Blits the whole bitmap, unmasked, onto a paint box's top-left corner.
 */
#include "VelkPaintBox.h"

void CopyToPaintBox(TVelkBitmap& bitmap, TPaintBox& box) {
  BitBlt(box.Canvas(), 0, 0, bitmap.Width(), bitmap.Height(), bitmap.Canvas(), 0, 0, SRCCOPY);
}
