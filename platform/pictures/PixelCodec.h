// How each pixel format lays a colour into a row's bytes, and the sizes of rows and pictures: the
// arithmetic the bitmap, its writer and its canvas share. Private to the picture layer.
#pragma once

#include <cstdint>
#include <vector>

#include "PixelTypes.h"

class TBitmap;

// Bytes in one row of `width` pixels in `format`.
std::int64_t RowBytes(TPixelFormat format, std::int32_t width);
// Raises EInvalidGraphic for a negative or oversized picture.
void CheckPictureSize(std::int32_t width, std::int32_t height);
// The colour of pixel `x` of `row`, stored in `format`.
TColor ReadColor(TPixelFormat format, const std::uint8_t* row, std::int64_t x);
// Stores `color` into pixel `x` of `row` in `format` (1-bit: pure white is 1, all else 0; 8-bit:
// its grey).
void WriteColor(TPixelFormat format, std::uint8_t* row, std::int64_t x, TColor color);
// A white picture's bytes: all bits set is white in every format.
std::vector<std::uint8_t> WhitePixels(TPixelFormat format, std::int32_t width, std::int32_t height);
// Raises ENotSupported naming `operation` unless `bitmap` is 24-bit.
void RequireTrueColour(const TBitmap& bitmap, const char* operation);
