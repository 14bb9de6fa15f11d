// Pictures held in memory: bitmaps over byte buffers, their canvas, their writer and block
// transfers, as a program reaches them through one header. Nothing here touches a window system
// or calls anything above it: pixels only go in.
#pragma once

#include "BitBlt.h"
#include "Bitmap.h"
#include "Canvas.h"
#include "PixelWriter.h"
