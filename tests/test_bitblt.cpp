// Block transfers between canvases.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Errors.h"
#include "Graphics.h"
#include "Pictures.h"

// Each of the four raster ops is checked against a per-byte formula; the four values cover every
// mix of a set and a clear high and low half, so all bit combinations meet.
TEST(BitBltTest, RasterOpsActOnEveryByte) {
  const std::uint8_t values[] = {0x00, 0x0F, 0xF0, 0xFF};
  struct Case {
    TRasterOp rop;
    // Gives the byte the destination should hold after the blit, from its byte before and the
    // source byte.
    std::uint8_t (*result)(std::uint8_t dest, std::uint8_t source);
  };
  const Case cases[] = {
      {TRasterOp::SrcCopy, [](std::uint8_t, std::uint8_t s) { return s; }},
      {TRasterOp::SrcAnd,
       [](std::uint8_t d, std::uint8_t s) { return static_cast<std::uint8_t>(d & s); }},
      {TRasterOp::SrcPaint,
       [](std::uint8_t d, std::uint8_t s) { return static_cast<std::uint8_t>(d | s); }},
      {TRasterOp::DestAndNotSrc,
       [](std::uint8_t d, std::uint8_t s) { return static_cast<std::uint8_t>(d & ~s); }},
  };
  // Pixel 4i + j pairs source value i with dest value j, rotated per channel.
  const auto sourceByte = [&](int pixel, int channel) { return values[(pixel / 4 + channel) % 4]; };
  // Example: pixel 6 on channel 0 pairs source values[1] = 0x0F with dest values[2] = 0xF0, and on
  // channel 1 it pairs 0xF0 with 0xFF, so every channel meets all sixteen pairs somewhere in the
  // row.
  const auto destByte = [&](int pixel, int channel) { return values[(pixel % 4 + channel) % 4]; };
  for (const Case& c : cases) {
    TBitmap source, dest;
    Resize(source, 16, 1);
    Resize(dest, 16, 1);
    {
      // The writers live only in this block, so neither is alive while BitBlt runs or while the
      // rows are read back.
      const TPixelWriter sourcePixels(source), destPixels(dest);
      // Channels in a 24-bit row's order: blue, green, red.
      const auto colour = [](auto byte, int pixel) {
        // RGBColor takes red first, and red is byte 2 of a pixel, so each scan-line byte at pixel
        // * 3 + channel equals byteFn(pixel, channel).
        return RGBColor(byte(pixel, 2), byte(pixel, 1), byte(pixel, 0));
      };
      for (int pixel = 0; pixel < 16; ++pixel) {
        sourcePixels.Store(pixel, 0, colour(sourceByte, pixel));
        destPixels.Store(pixel, 0, colour(destByte, pixel));
      }
    }
    // One blit covers the whole 16 by 1 row.
    BitBlt(dest.Canvas(), 0, 0, 16, 1, source.Canvas(), 0, 0, c.rop);
    for (int pixel = 0; pixel < 16; ++pixel)
      for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ(dest.ScanLine(0)[pixel * 3 + channel],
                  c.result(destByte(pixel, channel), sourceByte(pixel, channel)))
            << "rop " << static_cast<std::uint32_t>(c.rop) << " pixel " << pixel;
  }
}

// Only the four tested ops and a 24-bit source are accepted; anything else raises ENotSupported
// rather than drawing.
TEST(BitBltTest, RefusesOtherRopsAndFormats) {
  TBitmap source, dest;
  Resize(source, 2, 2);
  Resize(dest, 2, 2);
  EXPECT_THROW(
      BitBlt(dest.Canvas(), 0, 0, 2, 2, source.Canvas(), 0, 0, static_cast<TRasterOp>(0x00660046)),
      ENotSupported);
  // Only the source's format changes here, so it alone is why the second blit is refused.
  source.SetPixelFormat(TPixelFormat::pf8bit);
  EXPECT_THROW(BitBlt(dest.Canvas(), 0, 0, 2, 2, source.Canvas(), 0, 0, SRCCOPY), ENotSupported);
}

// Reference: dest pixel (x, y) inside the destination clip takes source pixel
// (x - destX + sourceX, y - destY + sourceY) when that lies in the source and (x, y) in the block.
TEST(BitBltTest, ClipsAtEveryEdge) {
  struct Case {
    std::int32_t destX, destY, width, height, sourceX, sourceY;
  };
  // Cases move the block past each edge, give negative origins on either side, reach beyond the
  // source, land wholly outside, and have zero or negative sizes, which must change nothing.
  const Case cases[] = {
      {0, 0, 5, 4, 0, 0},    {2, 1, 5, 4, 0, 0},   {-2, -1, 5, 4, 0, 0},
      {4, 3, 9, 9, 0, 0},    {1, 1, 3, 2, -2, -1}, {0, 0, 6, 5, 3, 2},
      {-3, 2, 9, 9, -1, -4}, {5, 4, 3, 3, 0, 0},   {6, 0, 3, 3, 0, 0},
      {0, 5, 3, 3, 0, 0},    {-5, 0, 5, 4, 0, 0},  {0, 0, 5, 4, 5, 0},
      {1, 1, 0, 3, 0, 0},    {1, 1, 3, -2, 0, 0},  {-100, -100, 300, 300, -90, -90}};
  for (const Case& c : cases) {
    TBitmap source, dest;
    Resize(source, 5, 4);
    Resize(dest, 6, 5);
    FillDistinct(source, 9);
    FillDistinct(dest, 200);
    TBitmap expected;
    expected.Assign(dest);
    // Example for {2, 1, 5, 4, 0, 0}: dest (3, 2) takes source (1, 1), while dest (0, 0) keeps its
    // own pixel because x < destX.
    for (std::int32_t y = 0; y < 5; ++y)
      for (std::int32_t x = 0; x < 6; ++x) {
        const std::int32_t sx = x - c.destX + c.sourceX, sy = y - c.destY + c.sourceY;
        if (x >= c.destX && x < c.destX + c.width && y >= c.destY && y < c.destY + c.height &&
            sx >= 0 && sx < 5 && sy >= 0 && sy < 4)
          SetColor(expected, x, y, At(source, sx, sy));
      }
    BitBlt(dest.Canvas(), c.destX, c.destY, c.width, c.height, source.Canvas(), c.sourceX,
           c.sourceY, SRCCOPY);
    // FirstDifference gives an empty string when the two bitmaps match.
    EXPECT_EQ(FirstDifference(dest, expected), "")
        << c.destX << "," << c.destY << " " << c.width << "x" << c.height << " from " << c.sourceX
        << "," << c.sourceY;
  }
}

// A 150-wide sprite at x = 300 on a 400-wide scene may draw only columns 300..399, and only rows
// 56..255 of its 250.
TEST(BitBltTest, SpriteAtTheRightEdgeTouchesOnlyItsPart) {
  TBitmap scene, sprite;
  Resize(scene, 400, 256);
  Resize(sprite, 150, 250);
  Fill(sprite, clBlack);
  BitBlt(scene.Canvas(), 300, 56, 150, 250, sprite.Canvas(), 0, 0, SRCCOPY);
  for (std::int32_t y = 0; y < 256; ++y) {
    // A row with no ink gives first > last.
    const auto [first, last] = InkedSpan(scene, y);
    if (y < 56) {
      EXPECT_GT(first, last) << y;
    } else {
      EXPECT_EQ(first, 300) << y;
      EXPECT_EQ(last, 399) << y;
    }
  }
}

// The expected picture is blitted from a separate copy, so the in-place blit must read each source
// pixel as it was before any write, whichever way the block shifts and whether or not the op
// combines with the destination.
TEST(BitBltTest, OverlappingBlocksWithinOneBitmapReadTheOriginal) {
  struct Shift {
    std::int32_t dx, dy;
    TRasterOp rop;
  };
  const Shift shifts[] = {{1, 0, SRCCOPY},  {-1, 0, SRCCOPY},  {0, 1, SRCCOPY},
                          {2, -1, SRCCOPY}, {-1, 2, SRCPAINT}, {1, 1, SRCAND}};
  for (const Shift& s : shifts) {
    TBitmap bitmap, original;
    Resize(bitmap, 7, 6);
    FillDistinct(bitmap, 50);
    original.Assign(bitmap);
    TBitmap expected;
    expected.Assign(bitmap);
    BitBlt(expected.Canvas(), 1 + s.dx, 1 + s.dy, 4, 3, original.Canvas(), 1, 1, s.rop);
    BitBlt(bitmap.Canvas(), 1 + s.dx, 1 + s.dy, 4, 3, bitmap.Canvas(), 1, 1, s.rop);
    EXPECT_EQ(FirstDifference(bitmap, expected), "") << s.dx << "," << s.dy;
  }
}

// The canvas maps its (0, 0) to a surface offset and clips to a surface rectangle.
TEST(BitBltTest, PaintBoxCanvasAppliesItsOriginAndClip) {
  TBitmap surface, source;
  Resize(surface, 20, 12);
  Resize(source, 6, 6);
  Fill(source, clBlack);
  // A box whose (0, 0) is surface (5, 3), showing surface columns 5..14, rows 3..9.
  TCanvas box(surface, 5, 3, TRect{5, 3, 15, 10});
  // Revision changes only when pixels are written.
  const std::uint64_t unwritten = surface.Revision();
  // Example: box (-2, 4) is surface (3, 7); the 6 by 6 block spans surface columns 3..8 and rows
  // 7..12, and the clip leaves columns 5..8 and rows 7..9.
  BitBlt(box, -2, 4, 6, 6, source.Canvas(), 0, 0, SRCCOPY);
  const std::uint64_t written = surface.Revision();
  EXPECT_NE(written, unwritten);
  for (std::int32_t y = 0; y < 12; ++y)
    for (std::int32_t x = 0; x < 20; ++x)
      EXPECT_EQ(At(surface, x, y), x >= 5 && x < 9 && y >= 7 && y < 10 ? clBlack : clWhite)
          << x << "," << y;
  // Pixel reads in box coordinates: (0, 4) is surface (5, 7), and (10, 0) is surface (15, 3),
  // outside the clip, so it reads clInvalid.
  EXPECT_EQ(box.Pixel(0, 4), clBlack);
  EXPECT_EQ(box.Pixel(10, 0), clInvalid);
  // Box x 20 is surface x 25, wholly outside the clip.
  BitBlt(box, 20, 0, 6, 6, source.Canvas(), 0, 0, SRCCOPY);
  EXPECT_EQ(surface.Revision(), written) << "nothing written, nothing to present";
}
