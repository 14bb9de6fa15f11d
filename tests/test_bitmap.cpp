// Bitmaps: their storage, sizes, formats and masks, and the one way to write their pixels.
#include <gtest/gtest.h>

#include <array>
#include <type_traits>
#include <utility>
#include <vector>

#include "Errors.h"
#include "Graphics.h"
#include "PenBatch.h"
#include "Pictures.h"

// For each format, growing keeps the old pixels, whitens the new ones and raises StorageGeneration
// on every size change.
TEST(BitmapTest, ResizingKeepsPixelsWhitensNewOnesAndBumpsTheGeneration) {
  for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf8bit, TPixelFormat::pf1bit}) {
    TBitmap bitmap;
    Resize(bitmap, 11, 3);
    Fill(bitmap, clBlack);
    // Black is stored in 24 bits and then converted, so the tested format holds it before any
    // resize.
    bitmap.SetPixelFormat(format);
    const std::uint64_t before = bitmap.StorageGeneration();
    bitmap.SetWidth(13);
    EXPECT_GT(bitmap.StorageGeneration(), before);
    const std::uint64_t afterWidth = bitmap.StorageGeneration();
    bitmap.SetHeight(4);
    EXPECT_GT(bitmap.StorageGeneration(), afterWidth);
    for (std::int32_t y = 0; y < 4; ++y)
      for (std::int32_t x = 0; x < 13; ++x)
        EXPECT_EQ(At(bitmap, x, y), x < 11 && y < 3 ? clBlack : clWhite) << x << "," << y;
    bitmap.SetWidth(5);
    // Five pixels need 15 bytes at 24 bits, 5 at 8 bits and one byte at 1 bit.
    EXPECT_EQ(bitmap.BytesPerLine(), format == TPixelFormat::pf24bit  ? 15
                                     : format == TPixelFormat::pf8bit ? 5
                                                                      : 1);
    // (4, 2) lay inside the first 11 by 3 picture, while row 3 came with the later height.
    EXPECT_EQ(At(bitmap, 4, 2), clBlack);
    EXPECT_EQ(At(bitmap, 4, 3), clWhite);
  }
}

// Negative sides, a side above kMaxPictureSide and both sides at that maximum are all refused with
// a message naming the width.
TEST(BitmapTest, InvalidSizesRaiseAndLeaveThePictureAlone) {
  struct Case {
    std::int32_t width, height;
  };
  const Case cases[] = {{-1, 10},
                        {10, -5},
                        {kMaxPictureSide + 1, 1},
                        {1, kMaxPictureSide + 1},
                        {kMaxPictureSide, kMaxPictureSide}};
  for (const Case& c : cases) {
    TBitmap bitmap;
    Resize(bitmap, 4, 4);
    Fill(bitmap, clBlack);
    const std::uint64_t generation = bitmap.StorageGeneration();
    try {
      bitmap.SetWidth(c.width);
      bitmap.SetHeight(c.height);
      ADD_FAILURE() << c.width << "x" << c.height << " accepted";
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(std::string(e.what()).find("width"), std::string::npos) << e.what();
    }
    // Width is set first: if it is refused the height call never runs, but a width such as 10 may
    // be taken before the height fails, so only one side is sure to stay 4.
    EXPECT_TRUE(bitmap.Width() == 4 || bitmap.Height() == 4);
    // A picture left at its old size must keep its storage and pixels.
    if (bitmap.Width() == 4 && bitmap.Height() == 4) {
      EXPECT_EQ(bitmap.StorageGeneration(), generation);
      EXPECT_EQ(At(bitmap, 3, 3), clBlack);
    }
  }
  TBitmap bitmap;
  // A 4 by 2 picture at 24 bits needs 4 × 3 × 2 = 24 bytes, one more than given.
  EXPECT_THROW(bitmap.TakePicture(4, 2, TPixelFormat::pf24bit, std::vector<std::uint8_t>(23)),
               EInvalidGraphic);
  EXPECT_THROW(bitmap.TakePicture(-4, 2, TPixelFormat::pf8bit, {}), EInvalidGraphic);
  EXPECT_EQ(bitmap.Width(), 0);
}

TEST(BitmapTest, ScanLineChecksItsRow) {
  TBitmap bitmap;
  Resize(bitmap, 3, 2);
  EXPECT_NO_THROW(bitmap.ScanLine(1));
  EXPECT_THROW(bitmap.ScanLine(2), ERangeError);
  EXPECT_THROW(bitmap.ScanLine(-1), ERangeError);
  // 24-bit rows of 3 pixels lie 9 bytes apart.
  EXPECT_EQ(bitmap.ScanLine(1) - bitmap.ScanLine(0), 9);
}

TEST(BitmapTest, TakePictureAndAssignReplaceTheStorage) {
  TBitmap bitmap;
  std::uint64_t generation = bitmap.StorageGeneration();
  // Two rows of a 3-pixel grey picture, top row first.
  bitmap.TakePicture(3, 2, TPixelFormat::pf8bit, {0, 128, 255, 7, 8, 9});
  EXPECT_GT(bitmap.StorageGeneration(), generation);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(At(bitmap, 1, 0), RGBColor(128, 128, 128));
  EXPECT_EQ(At(bitmap, 2, 1), RGBColor(9, 9, 9));

  TBitmap copy;
  Resize(copy, 1, 1);
  generation = copy.StorageGeneration();
  copy.Assign(bitmap);
  EXPECT_GT(copy.StorageGeneration(), generation);
  EXPECT_EQ(copy.Width(), 3);
  EXPECT_EQ(copy.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(FirstDifference(copy, bitmap), "");
  // Writing the copy must leave the source's byte 0 as it was.
  TPixelWriter(copy).Store(0, 0, RGBColor(77, 77, 77)); // a copy, not shared storage
  EXPECT_EQ(copy.ScanLine(0)[0], 77);
  EXPECT_EQ(bitmap.ScanLine(0)[0], 0);
}

TEST(BitmapTest, PixelFormatConversionsKeepColours) {
  TBitmap bitmap;
  Resize(bitmap, 10, 2); // 10 pixels: the 1-bit rows need a partial second byte
  const TColor colours[] = {clWhite,
                            clBlack,
                            RGBColor(255, 255, 254),
                            RGBColor(255, 0, 0),
                            clWhite,
                            clBtnFace,
                            clWhite,
                            clWhite,
                            clBlack,
                            clWhite};
  for (std::int32_t x = 0; x < 10; ++x) {
    SetColor(bitmap, x, 0, colours[x]);
    SetColor(bitmap, x, 1, colours[9 - x]);
  }
  std::uint64_t generation = bitmap.StorageGeneration();
  // At 1 bit only exact white stays white; RGBColor(255, 255, 254) and clBtnFace turn black. Ten
  // pixels need two bytes per row.
  bitmap.SetPixelFormat(TPixelFormat::pf1bit);
  EXPECT_GT(bitmap.StorageGeneration(), generation);
  EXPECT_EQ(bitmap.BytesPerLine(), 2);
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  for (std::int32_t x = 0; x < 10; ++x) {
    EXPECT_EQ(At(bitmap, x, 0), colours[x] == clWhite ? clWhite : clBlack) << x;
    EXPECT_EQ(At(bitmap, x, 1), colours[9 - x] == clWhite ? clWhite : clBlack) << x;
  }

  TBitmap grey;
  grey.TakePicture(4, 1, TPixelFormat::pf8bit, {0, 1, 200, 255});
  generation = grey.StorageGeneration();
  // Grey to 24 bits repeats each value in all three channels, and going back returns the same
  // bytes.
  grey.SetPixelFormat(TPixelFormat::pf24bit);
  EXPECT_GT(grey.StorageGeneration(), generation);
  EXPECT_EQ(PixelsOf(grey),
            (std::vector<std::uint8_t>{0, 0, 0, 1, 1, 1, 200, 200, 200, 255, 255, 255}));
  grey.SetPixelFormat(TPixelFormat::pf8bit);
  EXPECT_EQ(PixelsOf(grey), (std::vector<std::uint8_t>{0, 1, 200, 255}));
}

TEST(BitmapTest, MaskMarksExactlyTheKeyColour) {
  const TColor red = RGBColor(255, 0, 0);
  TBitmap bitmap;
  Resize(bitmap, 9, 2);
  for (std::int32_t x = 0; x < 9; ++x) {
    SetColor(bitmap, x, 0, x % 3 == 0 ? red : RGBColor(254, 0, 0));
    SetColor(bitmap, x, 1, x == 8 ? red : clBlack);
  }
  const std::uint64_t generation = bitmap.StorageGeneration();
  bitmap.Mask(red);
  EXPECT_GT(bitmap.StorageGeneration(), generation);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf1bit);
  EXPECT_EQ(bitmap.Width(), 9);
  // Red lies at x 0, 3 and 6, the top bit first, giving 0b10010010. RGBColor(254, 0, 0) is not the
  // key, and x 8 in row 0 is not red, so bit 7 of byte 1 is clear.
  EXPECT_EQ(bitmap.ScanLine(0)[0], 0b10010010);
  EXPECT_EQ(bitmap.ScanLine(0)[1] & 0x80, 0x00);
  EXPECT_EQ(bitmap.ScanLine(1)[0], 0);
  EXPECT_EQ(bitmap.ScanLine(1)[1] & 0x80, 0x80);

  TBitmap grey;
  grey.TakePicture(3, 1, TPixelFormat::pf8bit, {5, 6, 5});
  grey.Mask(RGBColor(5, 5, 5));
  // Only x 0 and x 2 match the grey key, so the three top bits are 101.
  EXPECT_EQ(grey.ScanLine(0)[0] & 0xE0, 0b10100000);
}

// Reading a row never gives an address to write through, not even on a bitmap one may change,
// and the writer writes only through its own calls.
static_assert(std::is_same_v<decltype(std::declval<TBitmap&>().ScanLine(0)), const std::uint8_t*>,
              "writing goes through a TPixelWriter");
// True only if a writer offers ScanLine; the assertion below demands that it does not.
template <typename TWriter> constexpr bool kWriterHandsOutRows = requires(const TWriter& writer) {
  writer.ScanLine(0);
};
static_assert(!kWriterHandsOutRows<TPixelWriter>, "a writer hands out no row address");

// A const picture gives no path to a write: not a writer over its canvas's target, not its
// canvas's lines or a pen batch on it, not a blit onto it, and not a copy of its canvas. The
// same lines compile for a picture that is not const, so each check can fail.
template <typename TPicture> constexpr bool kWriterOverTheTarget = requires(TPicture& p) {
  // Each requirement holds only when its expression compiles for the given picture type.
  TPixelWriter(p.Canvas().Target());
};
template <typename TPicture> constexpr bool kCanvasLine = requires(TPicture& p) {
  p.Canvas().LineTo(1, 1);
};
template <typename TPicture> constexpr bool kPenBatch = requires(TPicture& p, TPenMemory& memory) {
  TPenBatch(p.Canvas(), memory);
};
template <typename TPicture>
constexpr bool kBlitOnto = requires(TPicture& p, const TCanvas& source) {
  BitBlt(p.Canvas(), 0, 0, 1, 1, source, 0, 0, SRCCOPY);
};
// The positive half on a non-const bitmap shows the expression is well formed, so a false negative
// half means only const blocks it.
static_assert(kWriterOverTheTarget<TBitmap> && !kWriterOverTheTarget<const TBitmap>);
static_assert(kCanvasLine<TBitmap> && !kCanvasLine<const TBitmap>);
static_assert(kPenBatch<TBitmap> && !kPenBatch<const TBitmap>);
static_assert(kBlitOnto<TBitmap> && !kBlitOnto<const TBitmap>);
// A canvas that could be copied would give a writable canvas over a const picture's pixels.
static_assert(!std::is_copy_constructible_v<TCanvas>, "a copied canvas would write a const one's");

// A writer writes in the bitmap's own format, checks every pixel it is given and fills only the
// part of an area inside the picture: whole rows, part rows, grey and other colours.
TEST(BitmapTest, WriterStoresAndFillsInTheBitmapsFormat) {
  const TColor orange = RGBColor(250, 120, 10);
  // Two colours stored in turn, and what the format keeps of each.
  struct Case {
    TPixelFormat format;
    // What reads back after each store, in the bitmap's own format: 8 bits keeps a grey, and 1 bit
    // turns orange black.
    TColor first, firstReads, second, secondReads;
  } const cases[] = {
      {TPixelFormat::pf24bit, RGBColor(1, 2, 3), RGBColor(1, 2, 3), clWhite, clWhite},
      {TPixelFormat::pf8bit, RGBColor(9, 9, 9), RGBColor(9, 9, 9), orange, RGBColor(146, 146, 146)},
      {TPixelFormat::pf1bit, clWhite, clWhite, orange, clBlack}};
  // Areas reaching past every edge, part rows, whole rows and an empty rectangle test the clip.
  const struct {
    TRect area;
    TColor colour;
  } fills[] = {{{-5, -5, 50, 50}, clBlack}, // beyond every edge: the whole picture
               {{2, 1, 7, 3}, RGBColor(40, 40, 40)},
               {{0, 2, 11, 4}, orange},
               {{6, 0, 6, 4}, clBlack}}; // empty
  for (const Case& c : cases)
    for (const auto& fill : fills) {
      TBitmap bitmap;
      Resize(bitmap, 11, 4);
      bitmap.SetPixelFormat(c.format);
      const TPixelWriter pixels(bitmap);
      // Fill writes only the part of the area that lies inside the picture.
      pixels.Fill(fill.area, fill.colour);
      TBitmap expected;
      Resize(expected, 11, 4);
      for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 11; ++x)
          if (Contains(fill.area, x, y))
            SetColor(expected, x, y, fill.colour);
      // Expected is drawn in 24 bits and then converted, so it holds what the format keeps of each
      // colour.
      expected.SetPixelFormat(c.format);
      EXPECT_EQ(FirstDifference(bitmap, expected), "")
          << static_cast<int>(c.format) << ": " << fill.area.Left << "," << fill.area.Top;

      // The last pixel, (10, 3), is written twice so the second colour must replace the first.
      pixels.Store(10, 3, c.first);
      EXPECT_EQ(At(bitmap, 10, 3), c.firstReads);
      pixels.Store(10, 3, c.second);
      EXPECT_EQ(At(bitmap, 10, 3), c.secondReads);
      // x = 11 equals the width and y = 4 the height, so both are one past the edge, and x = -1 is
      // one before it.
      EXPECT_THROW(pixels.Store(11, 0, c.first), ERangeError);
      EXPECT_THROW(pixels.Store(0, 4, c.first), ERangeError);
      EXPECT_THROW(pixels.Store(-1, 0, c.first), ERangeError);
    }
}
