// One window's picture as a screen shows it, the same for every backend. The window's client
// surface (the scene, in the program's pixels) is kept as presented; it is placed whole and
// centred in the size the window really has, at the largest whole factor that fits; it is
// enlarged there by nearest neighbour into red-green-blue rows that a backend hands to its
// drawing call as they are; and a press at a window point is mapped back to the scene pixel it
// covers. A backend only tells the presenter the size its window got, draws what it is given and
// passes presses through SceneAt. Plain C++ over byte buffers: no window system here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Graphics.h"
#include "PixelTypes.h"

// A pixel of the scene.
struct TScenePoint {
  std::int32_t X = 0, Y = 0;
};

// The enlarged scene as a backend draws it at (Left, Top) of its window: Height rows of RowBytes
// bytes, three per pixel (red, green, blue). Rows is null, and the size 0 x 0, before anything
// was presented. Good until the next call that changes the presenter.
struct TPresentedImage {
  const std::uint8_t* Rows = nullptr;
  std::size_t RowBytes = 0;
  std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

// The parts of the window the image leaves uncovered, painted white as the X server fills a
// window before its first paint; a side the image reaches is an empty rectangle.
struct TPresentedBorder {
  TRect Top, Bottom, Left, Right;
};

class TPresenter {
public:
  // A sceneWidth x sceneHeight scene (negative sides count as 0) that asks to show `scale` times
  // larger; raises EIntOverflow when that size does not fit 32 bits.
  TPresenter(std::int32_t sceneWidth, std::int32_t sceneHeight, std::int32_t scale);

  // Changes the scene's size and the factor it asks for, as in the constructor; the picture is
  // forgotten until the next Present, as it was another size.
  void SetScene(std::int32_t sceneWidth, std::int32_t sceneHeight, std::int32_t scale);
  // The scene's size times the asked factor: the client size the window asks the system for.
  TSize AskedSize() const { return asked_; }

  // Tells the presenter the client size the window really has (negative sides count as 0).
  void SetWindowSize(std::int32_t width, std::int32_t height);
  // The client size the window really has.
  TSize WindowSize() const { return window_; }
  // The factor the scene is shown at: the largest whole one that fits the window, at least 1.
  std::int32_t ShownScale() const { return placement_.Scale; }

  // Keeps a copy of `surface` as the picture to show. Raises ENotSupported unless it is 24-bit
  // and the scene's size.
  void Present(const TBitmap& surface);
  // The kept picture enlarged by the shown factor; made when first asked for after a change.
  TPresentedImage Image() const;
  // What Image leaves uncovered: all of the window while there is no picture.
  TPresentedBorder Border() const;
  // The scene pixel under window point (x, y); a point on the border counts as the nearest scene
  // pixel, so that a press anywhere in the window lands in the scene.
  TScenePoint SceneAt(std::int32_t x, std::int32_t y) const;

private:
  // Where the enlarged scene lies in the window: Left and Top are negative when it overflows.
  struct TPlacement {
    std::int32_t Scale = 1;
    std::int32_t Left = 0, Top = 0;
    std::int32_t Width = 0, Height = 0;
  };

  void Place();

  TSize scene_, asked_, window_;
  TPlacement placement_;
  bool hasPicture_ = false;
  std::vector<std::uint8_t> picture_;
  // The picture enlarged, made lazily: the window may change size again before it is drawn.
  mutable std::vector<std::uint8_t> enlarged_;
  mutable std::int32_t enlargedScale_ = 0; // the factor enlarged_ was made at; 0: to be made
};

// Copies `pixels` 24-bit pixels from blue, green, red order into red, green, blue order (what a
// window system's image calls take); `in` and `out` must not overlap.
void CopyBgrAsRgb(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels);

// Enlarges a picture of packed 24-bit blue, green, red rows by a whole `factor` (at least 1)
// into packed red, green, blue rows, each pixel becoming a factor x factor block of its colour
// with no blending; `out` holds width * factor x height * factor pixels and must not overlap `in`.
void EnlargeBgrAsRgb(const std::uint8_t* in, std::int32_t width, std::int32_t height,
                     std::int32_t factor, std::uint8_t* out);
