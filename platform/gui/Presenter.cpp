/*
 * Keeps one window's scene as packed blue-green-red rows and places it centred at the largest
 * whole factor the window allows. It builds the enlarged red-green-blue image only when Image is
 * asked for after a change, and maps window points back to scene pixels. SetScene and
 * SetWindowSize both end in Place, which recomputes the placement. Present and SetScene reset
 * enlargedScale_ to 0 so the next Image rebuilds.
 */
#include "Presenter.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Errors.h"
#include "IntegerDivision.h"
#include "Translate.h"

namespace {

// A scene's size enlarged by `scale`: the one place a client size is multiplied by a factor.
TSize Enlarged(TSize scene, std::int32_t scale) {
  return TSize{CheckedMul(scene.Width, scale), CheckedMul(scene.Height, scale)};
}

} // namespace

TPresenter::TPresenter(std::int32_t sceneWidth, std::int32_t sceneHeight, std::int32_t scale) {
  SetScene(sceneWidth, sceneHeight, scale);
}

void TPresenter::SetScene(std::int32_t sceneWidth, std::int32_t sceneHeight, std::int32_t scale) {
  const TSize scene{std::max(sceneWidth, 0), std::max(sceneHeight, 0)};
  const std::int32_t asked = std::max(scale, 1);
  asked_ = Enlarged(scene, asked); // first: an overflow leaves the presenter as it was
  scene_ = scene;
  hasPicture_ = false;
  enlargedScale_ = 0;
  Place();
}

void TPresenter::SetWindowSize(std::int32_t width, std::int32_t height) {
  window_ = TSize{std::max(width, 0), std::max(height, 0)};
  Place();
}

void TPresenter::Place() {
  std::int32_t scale = 1;
  if (scene_.Width > 0 && scene_.Height > 0)
    scale = std::max(std::min(window_.Width / scene_.Width, window_.Height / scene_.Height), 1);
  const TSize size = Enlarged(scene_, scale);
  placement_.Scale = scale;
  placement_.Width = size.Width;
  placement_.Height = size.Height;
  // Floor division centres even an oversized image: the 960 x 600 example sits at (20, 50), while
  // a 320-wide scene in a 299-wide window gets Left = floor(-21 / 2) = -11.
  placement_.Left = static_cast<std::int32_t>(
      FloorDiv<std::int64_t>(std::int64_t{window_.Width} - size.Width, 2));
  placement_.Top = static_cast<std::int32_t>(
      FloorDiv<std::int64_t>(std::int64_t{window_.Height} - size.Height, 2));
}

void TPresenter::Present(const TBitmap& surface) {
  if (surface.PixelFormat() != TPixelFormat::pf24bit)
    throw ENotSupported(Tr("only 24-bit bitmaps can be shown on the screen"));
  if (surface.Width() != scene_.Width || surface.Height() != scene_.Height)
    throw ENotSupported(Tr("only a surface of the window's client size can be shown in it"));
  // Rows are copied one by one at three bytes a pixel, so the kept picture has no gap between rows
  // however the bitmap lays its rows out.
  const auto rowBytes = static_cast<std::size_t>(scene_.Width) * 3;
  picture_.resize(rowBytes * static_cast<std::size_t>(scene_.Height));
  for (std::int32_t y = 0; y < scene_.Height; ++y)
    std::memcpy(picture_.data() + rowBytes * static_cast<std::size_t>(y), surface.ScanLine(y),
                rowBytes);
  hasPicture_ = true;
  // Zero never equals a placement factor, which is at least 1, so the next Image enlarges the new
  // picture.
  enlargedScale_ = 0;
}

TPresentedImage TPresenter::Image() const {
  if (!hasPicture_)
    return TPresentedImage{};
  // Rebuilt only when the factor changed or a new picture came; window resizes that keep the
  // factor reuse the buffer.
  if (enlargedScale_ != placement_.Scale) {
    enlarged_.resize(static_cast<std::size_t>(placement_.Width) * 3 *
                     static_cast<std::size_t>(placement_.Height));
    EnlargeBgrAsRgb(picture_.data(), scene_.Width, scene_.Height, placement_.Scale,
                    enlarged_.data());
    enlargedScale_ = placement_.Scale;
  }
  TPresentedImage image;
  image.Rows = enlarged_.data();
  image.RowBytes = static_cast<std::size_t>(placement_.Width) * 3;
  image.Left = placement_.Left;
  image.Top = placement_.Top;
  image.Width = placement_.Width;
  image.Height = placement_.Height;
  return image;
}

TPresentedBorder TPresenter::Border() const {
  const std::int32_t width = window_.Width, height = window_.Height;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  // Clamping keeps the rectangles inside the window when the image overflows it; in the 1000 x 700
  // example the top band is (0, 0, 1000, 50) and the right one (980, 50, 1000, 650). Without a
  // picture all four edges stay 0, so Bottom covers the whole window.
  if (hasPicture_) {
    left = std::clamp(placement_.Left, 0, width);
    top = std::clamp(placement_.Top, 0, height);
    right = static_cast<std::int32_t>(std::clamp(std::int64_t{placement_.Left} + placement_.Width,
                                                 std::int64_t{left}, std::int64_t{width}));
    bottom = static_cast<std::int32_t>(std::clamp(std::int64_t{placement_.Top} + placement_.Height,
                                                  std::int64_t{top}, std::int64_t{height}));
  }
  return TPresentedBorder{TRect{0, 0, width, top}, TRect{0, bottom, width, height},
                          TRect{0, top, left, bottom}, TRect{right, top, width, bottom}};
}

TScenePoint TPresenter::SceneAt(std::int32_t x, std::int32_t y) const {
  const auto axis = [this](std::int32_t at, std::int32_t origin, std::int32_t side) {
    // Floor division and then clamping send every point left of or above the image to pixel 0 and
    // every point past it to the last; with Left 20 and factor 3, x = 500 gives 160 and x = 5
    // gives 0.
    const std::int64_t cell = FloorDiv<std::int64_t>(std::int64_t{at} - origin, placement_.Scale);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(cell, 0, std::max(side - 1, 0)));
  };
  return TScenePoint{axis(x, placement_.Left, scene_.Width),
                     axis(y, placement_.Top, scene_.Height)};
}

void CopyBgrAsRgb(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
  // Two pixels per 64-bit word: the middle bytes stay, the outer ones of each pixel trade places.
  // Each store writes two bytes past the pair, which the next pair overwrites, so the word-wide
  // steps stop while a third pixel follows.
  constexpr std::uint64_t kMiddle = 0x000000FF0000FF00ULL;
  constexpr std::uint64_t kFirst = 0x00000000FF0000FFULL;
  constexpr std::uint64_t kLast = 0x0000FF0000FF0000ULL;
  std::size_t at = 0;
  if constexpr (std::endian::native == std::endian::little)
    for (; at + 3 <= pixels; at += 2) {
      std::uint64_t word;
      std::memcpy(&word, in + 3 * at, sizeof word);
      const std::uint64_t swapped =
          (word & kMiddle) | ((word >> 16) & kFirst) | ((word << 16) & kLast);
      std::memcpy(out + 3 * at, &swapped, sizeof swapped);
    }
  // Finishes the last one or two pixels, or every pixel on a big-endian target, one byte at a
  // time.
  for (; at < pixels; ++at) {
    out[3 * at] = in[3 * at + 2];
    out[3 * at + 1] = in[3 * at + 1];
    out[3 * at + 2] = in[3 * at];
  }
}

void EnlargeBgrAsRgb(const std::uint8_t* in, std::int32_t width, std::int32_t height,
                     std::int32_t factor, std::uint8_t* out) {
  if (width <= 0 || height <= 0)
    return;
  const auto pixels = static_cast<std::size_t>(width);
  if (factor <= 1) {
    CopyBgrAsRgb(in, out, pixels * static_cast<std::size_t>(height));
    return;
  }
  const auto k = static_cast<std::size_t>(factor);
  const std::size_t outRow = pixels * k * 3;
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* source = in + pixels * 3 * static_cast<std::size_t>(y);
    // Each source row fills factor consecutive output rows of width * factor pixels; with width 2
    // and factor 3 an output row is 18 bytes and source row y starts at byte 54 * y.
    std::uint8_t* first = out + outRow * k * static_cast<std::size_t>(y);
    // One enlarged row is built pixel by pixel; its copies below are plain memory copies.
    std::uint8_t* at = first;
    for (std::size_t x = 0; x < pixels; ++x, source += 3)
      for (std::size_t i = 0; i < k; ++i, at += 3) {
        at[0] = source[2];
        at[1] = source[1];
        at[2] = source[0];
      }
    for (std::size_t copy = 1; copy < k; ++copy)
      std::memcpy(first + outRow * copy, first, outRow);
  }
}
