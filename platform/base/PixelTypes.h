// Colour values, rectangles and pixel formats: what the canvas, the line rasteriser, the picture
// readers and the forms all share, kept apart so none of them needs another's header.
#pragma once

#include <algorithm>
#include <cstdint>

// Colour value: red in bits 0-7, green in 8-15, blue in 16-23; 0 is black.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBtnFace = 0xF0F0F0;
// What Pixel() answers for a point outside the canvas.
constexpr TColor clInvalid = -1;

// Builds a colour value from its three components.
constexpr TColor RGBColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return static_cast<TColor>(red | (green << 8) | (blue << 16));
}
// The red component of a colour value.
constexpr std::uint8_t RedOf(TColor color) {
  return static_cast<std::uint8_t>(color & 0xFF);
}
// The green component of a colour value.
constexpr std::uint8_t GreenOf(TColor color) {
  return static_cast<std::uint8_t>((color >> 8) & 0xFF);
}
// The blue component of a colour value.
constexpr std::uint8_t BlueOf(TColor color) {
  return static_cast<std::uint8_t>((color >> 16) & 0xFF);
}
// Writes `color` into a 24-bit pixel, in row order: blue, green, red.
constexpr void StoreColor(std::uint8_t* pixel, TColor color) {
  pixel[0] = BlueOf(color);
  pixel[1] = GreenOf(color);
  pixel[2] = RedOf(color);
}

// Storage format of a bitmap's pixels. Rows are top-down and tightly packed:
// pf24bit 3 bytes blue, green, red; pf8bit one grey level; pf1bit one bit, most significant first.
enum class TPixelFormat { pf1bit, pf8bit, pf24bit };

// Largest picture the platform will allocate, whatever a file claims: 16 megapixels (48 MB at
// 24 bits) is far beyond any sprite, and a tiny run-length file can claim that many pixels.
constexpr std::int32_t kMaxPictureSide = 32768;
constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 24;

struct TPoint {
  std::int32_t X = 0, Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TSize {
  std::int32_t Width = 0, Height = 0;
  bool operator==(const TSize&) const = default;
};

struct TRect {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0; // Right and Bottom exclusive
};

// The part two rectangles share; empty (Right = Left or Bottom = Top) when they do not meet.
constexpr TRect Intersect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  r.Right = std::max(r.Right, r.Left);
  r.Bottom = std::max(r.Bottom, r.Top);
  return r;
}

// True when (x, y) lies inside `r`.
constexpr bool Contains(const TRect& r, std::int32_t x, std::int32_t y) {
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}
