/*
 * Claims a bitmap and a pen memory for one batch, checking both flags before setting either, so a
 * refused batch claims nothing. The memo is forgotten when the batch opens and when it closes.
 */
#include "PenBatch.h"

#include "Bitmap.h"

#include "Errors.h"
#include "Translate.h"

TPenBatch::TPenBatch(TCanvas& canvas, TPenMemory& memory) : canvas_(canvas), memory_(memory) {
  TBitmap& bitmap = canvas_.Target();
  if (bitmap.penBatch_)
    throw EBitmapBusy(Tr("a pen batch is already drawing on the picture"));
  if (memory_.inUse_)
    throw EBitmapBusy(Tr("the pen memory is already in use by another pen batch"));
  bitmap.penBatch_ = true;
  memory_.inUse_ = true;
  // Known ink from an earlier batch may have been overwritten since.
  memory_.memo_.Forget();
}

TPenBatch::~TPenBatch() {
  memory_.memo_.Forget();
  memory_.inUse_ = false;
  canvas_.Target().penBatch_ = false;
}

void TPenBatch::LineTo(std::int32_t x, std::int32_t y) {
  canvas_.DrawLineTo(x, y, &memory_.memo_);
}

void TPenBatch::Polyline(std::span<const TPoint> points) {
  canvas_.DrawPolyline(points, &memory_.memo_);
}
