// Pen batches: while one draws on a picture nothing else writes it, a new one knows nothing of
// what came before, and lines outside a batch are drawn in full.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "Errors.h"
#include "Graphics.h"
#include "PenBatch.h"
#include "Pictures.h"

namespace {

// Every way to write a 120 x 60 picture or give it new storage besides a batch's lines, each
// leaving its probe pixel (40, 30) white or red. The memo is kept for pens of 16 pixels and more.
constexpr std::int32_t kProbeX = 40, kProbeY = 30;

struct TWritePath {
  const char* name;
  void (*write)(TBitmap& picture);
};

const TWritePath kWritePaths[] = {
    {"a pixel through a writer", [](TBitmap& p) { SetColor(p, kProbeX, kProbeY, clWhite); }},
    {"an area filled through a writer",
     [](TBitmap& p) {
       TPixelWriter(p).Fill(TRect{kProbeX - 2, kProbeY - 2, kProbeX + 3, kProbeY + 3}, clWhite);
     }},
    {"a blit into the picture",
     [](TBitmap& p) {
       TBitmap white;
       Resize(white, 8, 8);
       BitBlt(p.Canvas(), kProbeX - 3, kProbeY - 3, 8, 8, white.Canvas(), 0, 0, SRCCOPY);
     }},
    {"an OR blit through a region canvas",
     [](TBitmap& p) {
       TBitmap red;
       Resize(red, 4, 4);
       Fill(red, RGBColor(255, 0, 0));
       TCanvas region(p, 5, 5, TRect{0, 0, p.Width(), p.Height()});
       BitBlt(region, kProbeX - 5, kProbeY - 5, 1, 1, red.Canvas(), 0, 0, SRCPAINT);
     }},
    {"a line by the picture's own canvas",
     [](TBitmap& p) { DrawLine(p.Canvas(), kProbeX, kProbeY, kProbeX + 1, kProbeY, 17, clWhite); }},
    {"a line by another canvas on the picture",
     [](TBitmap& p) {
       TCanvas other(p, 0, 0, TRect{0, 0, p.Width(), p.Height()});
       DrawLine(other, kProbeX, kProbeY, kProbeX + 1, kProbeY, 1, clWhite);
     }},
    {"shrinking and growing",
     [](TBitmap& p) {
       p.SetWidth(20);
       p.SetWidth(120);
     }},
    {"a mask made and turned back into colour",
     [](TBitmap& p) {
       p.Mask(clBlack);
       p.SetPixelFormat(TPixelFormat::pf24bit);
     }},
    {"a picture taken over",
     [](TBitmap& p) {
       p.TakePicture(120, 60, TPixelFormat::pf24bit, std::vector<std::uint8_t>(120 * 60 * 3, 0xFF));
     }},
    {"a picture assigned",
     [](TBitmap& p) {
       TBitmap white;
       Resize(white, 120, 60);
       p.Assign(white);
     }},
};

// Lines in another colour, drawn through the batch itself, each over the probe.
struct TBatchPath {
  const char* name;
  std::int32_t width, dy;
  TColor colour;
};
const TBatchPath kColourPaths[] = {{"a wide line in another colour", 17, 0, clWhite},
                                   {"a thin line in another colour", 1, 0, clWhite},
                                   {"a narrow pen in another colour", 2, 1, RGBColor(255, 0, 0)}};

// The black line drawn again over the probe: over whole rows, one whose box lies inside known
// ink, and a partly new one.
struct TLine {
  const char* name;
  std::int32_t x0, y0, x1, y1, width;
};
const TLine kLines[] = {{"over whole rows", -10, kProbeY, 130, kProbeY, 21},
                        {"inside known ink", kProbeX, kProbeY, kProbeX + 1, kProbeY, 17},
                        {"partly new", 20, kProbeY, 100, kProbeY + 4, 17}};

void Draw(TPenBatch& batch, const TLine& line, TColor colour = clBlack) {
  TCanvas& canvas = batch.Canvas();
  canvas.Pen.Width = line.width;
  canvas.Pen.Color = colour;
  canvas.MoveTo(line.x0, line.y0);
  batch.LineTo(line.x1, line.y1);
}

// Ink around the probe first, not over whole rows, so that a line's box can be known ink.
void InkAroundTheProbe(TPenBatch& batch) {
  Draw(batch, TLine{"", 10, kProbeY, 60, kProbeY, 31});
}

} // namespace

// The review's steps with the public API alone: a writer opened and closed (it hands out no
// address to keep), a 21-pixel black line along row 20 of a white 120 x 40 picture, the row
// written white, the same line again. The second line must ink all 80 pixels again, drawn on
// its own or each line in a batch of its own (one memory for both).
TEST(PenBatchTest, ALineDrawnAgainOverItsRowWrittenWhiteInksItAgain) {
  constexpr std::int32_t row = 20, firstInk = 20, lastInk = 99; // x 30 .. 89 and the end discs
  for (const bool batched : {false, true}) {
    TBitmap picture;
    Resize(picture, 120, 40);
    TPenMemory memory;
    { const TPixelWriter opened(picture); }
    const auto line = [&] {
      TCanvas& canvas = picture.Canvas();
      canvas.Pen.Width = 21;
      canvas.MoveTo(30, row);
      if (batched) {
        TPenBatch batch(canvas, memory);
        batch.LineTo(89, row);
      } else {
        canvas.LineTo(89, row);
      }
    };
    line();
    ASSERT_EQ(InkedSpan(picture, row), std::pair(firstInk, lastInk));
    TPixelWriter(picture).Fill(TRect{0, row, 120, row + 1}, clWhite);
    ASSERT_EQ(InkedSpan(picture, row).second, -1) << "the row is white";
    line();
    int black = 0;
    for (std::int32_t x = firstInk; x <= lastInk; ++x)
      black += At(picture, x, row) == clBlack ? 1 : 0;
    EXPECT_EQ(black, 80) << (batched ? "in batches" : "alone");
  }
}

// While a batch lives every other write and every new storage is refused and changes nothing; the
// batch goes on drawing, the picture reads as before and other pictures take its pixels. Once the
// batch ends the same write goes through.
TEST(PenBatchTest, RefusesEveryOtherWriteWhileItLives) {
  for (const TWritePath& path : kWritePaths) {
    TBitmap picture, copy;
    Resize(picture, 120, 60);
    Resize(copy, 120, 60);
    TPenMemory memory;
    {
      TPenBatch batch(picture.Canvas(), memory);
      InkAroundTheProbe(batch);
      const std::vector<std::uint8_t> before = PixelsOf(picture);
      const std::uint64_t generation = picture.StorageGeneration();
      EXPECT_THROW(path.write(picture), EBitmapBusy) << path.name;
      EXPECT_TRUE(PixelsOf(picture) == before) << path.name;
      EXPECT_EQ(picture.StorageGeneration(), generation) << path.name;
      EXPECT_EQ(At(picture, kProbeX, kProbeY), clBlack) << path.name;
      Draw(batch, kLines[2]);
      BitBlt(copy.Canvas(), 0, 0, 120, 60, picture.Canvas(), 0, 0, SRCCOPY);
    }
    EXPECT_EQ(FirstDifference(copy, picture), "") << path.name;
    path.write(picture);
    EXPECT_NE(At(picture, kProbeX, kProbeY), clBlack) << path.name;
  }
}

// A batch knows nothing of what came before it: after every other write between two batches on
// one memory, and after a line in another colour within a batch, a black line over the probe inks
// it again, whatever the memo may have known of its box or rows.
TEST(PenBatchTest, StartsKnowingNothingAndForgetsInkOfAnotherColour) {
  for (const TLine& line : kLines) {
    for (const TWritePath& path : kWritePaths) {
      TBitmap picture;
      Resize(picture, 120, 60);
      TPenMemory memory;
      {
        TPenBatch batch(picture.Canvas(), memory);
        InkAroundTheProbe(batch);
        Draw(batch, line);
      }
      path.write(picture);
      ASSERT_NE(At(picture, kProbeX, kProbeY), clBlack) << path.name;
      TPenBatch batch(picture.Canvas(), memory);
      Draw(batch, line);
      EXPECT_EQ(At(picture, kProbeX, kProbeY), clBlack) << path.name << ", then " << line.name;
    }
    for (const TBatchPath& path : kColourPaths) {
      TBitmap picture;
      Resize(picture, 120, 60);
      TPenMemory memory;
      TPenBatch batch(picture.Canvas(), memory);
      InkAroundTheProbe(batch);
      Draw(batch, line);
      Draw(batch, TLine{"", kProbeX, kProbeY, kProbeX + 1, kProbeY + path.dy, path.width},
           path.colour);
      ASSERT_NE(At(picture, kProbeX, kProbeY), clBlack) << path.name;
      Draw(batch, line);
      EXPECT_EQ(At(picture, kProbeX, kProbeY), clBlack) << path.name << ", then " << line.name;
    }
  }
}

// One batch at a time on a picture, whatever canvas it draws with, and on a memory, whatever
// picture it is for; a batch refused leaves the one before it in charge.
TEST(PenBatchTest, OneBatchAtATimePerPictureAndPerMemory) {
  TBitmap picture, other;
  Resize(picture, 20, 10);
  Resize(other, 20, 10);
  TCanvas region(picture, 2, 2, TRect{2, 2, 18, 8});
  TPenMemory memory, otherMemory;
  {
    TPenBatch batch(picture.Canvas(), memory);
    EXPECT_THROW(TPenBatch(picture.Canvas(), otherMemory), EBitmapBusy);
    EXPECT_THROW(TPenBatch(region, otherMemory), EBitmapBusy);
    EXPECT_THROW(TPenBatch(other.Canvas(), memory), EBitmapBusy);
    EXPECT_THROW(DrawLine(picture.Canvas(), 0, 0, 5, 5, 3), EBitmapBusy);
    const TPenBatch elsewhere(other.Canvas(), otherMemory);
    batch.Canvas().Pen.Width = 3;
    batch.Canvas().MoveTo(0, 5);
    batch.LineTo(19, 5);
    EXPECT_EQ(At(picture, 10, 5), clBlack);
  }
  const TPenBatch again(region, otherMemory);
  const TPenBatch afterwards(other.Canvas(), memory);
}
