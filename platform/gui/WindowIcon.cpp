/*
 * Samples a bitmap into the fixed-size square of red, green, blue and alpha bytes that a window
 * icon needs, one output pixel at a time.
 */
#include "WindowIcon.h"

std::vector<std::uint8_t> WindowIconRgba(const TBitmap& picture, TColor transparent) {
  if (picture.Width() <= 0 || picture.Height() <= 0)
    return {};
  const TCanvas& canvas = picture.Canvas();
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWindowIconSide * kWindowIconSide * 4));
  for (std::int32_t y = 0; y < kWindowIconSide; ++y)
    for (std::int32_t x = 0; x < kWindowIconSide; ++x) {
      // Nearest neighbour by integer division: in a 64-pixel-wide picture, icon column 5 reads
      // source column 5 * 64 / 32 = 10.
      const TColor color = canvas.Pixel(x * picture.Width() / kWindowIconSide,
                                        y * picture.Height() / kWindowIconSide);
      std::uint8_t* out = &rgba[static_cast<std::size_t>((y * kWindowIconSide + x) * 4)];
      out[0] = RedOf(color);
      out[1] = GreenOf(color);
      out[2] = BlueOf(color);
      out[3] = color == transparent ? 0 : 255;
    }
  return rgba;
}
