// BMP decoding and whole-file reading. Fixtures are written byte by byte (BmpWriter.h), so every
// header generation, bit depth and compression is covered without binary files in the tree.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BmpWriter.h"
#include "Errors.h"
#include "ImageFiles.h"
#include "Language.h"

namespace {

// Colour as 0xRRGGBB, readable in failure output.
std::uint32_t Hex(TBgr c) {
  return (std::uint32_t{c.Red} << 16) | (c.Green << 8) | c.Blue;
}

// Distinct for every index, and entry 0 is not black.
TBgr PaletteColour(int index) {
  // The fields run blue, green, red, as the brace orders elsewhere in this file show. Index 0
  // gives blue 0, green 255 and red 11, which is 0x0BFF00. Index 1 gives 0x30FE01. Blue equals the
  // index, so the 256 possible indices never share a colour.
  return {static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(255 - index),
          static_cast<std::uint8_t>((index * 37 + 11) & 0xFF)};
}

// Entries 0 to entries-1 of the PaletteColour sequence. A count of 0 gives an empty palette.
std::vector<TBgr> PaletteOf(int entries) {
  std::vector<TBgr> palette;
  for (int i = 0; i < entries; ++i)
    palette.push_back(PaletteColour(i));
  return palette;
}

// At 1 bit a row takes 5 bits and is stored as 4 bytes; at 24 bits it takes 15 bytes and is stored
// as 16.
constexpr int kWidth = 5; // odd, so rows of every depth need padding
constexpr int kHeight = 3;

// Palette indices of the test picture, top row first. Taken modulo the palette size, no two rows
// and no row and its mirror agree, so flips and reversed nibble orders show.
constexpr std::array<int, kWidth* kHeight> kIndexGrid = {0,  2,  1,  3,  5, //
                                                         4,  6,  8,  7,  9, //
                                                         15, 10, 11, 12, 13};

// The picture for a `colours`-entry palette; with 256 entries the indices span the whole byte.
int IndexAt(int i, int colours) {
  // The grid values 0 to 15 times 17 reach 0 to 255, since 15 * 17 = 255. Smaller palettes wrap:
  // grid value 15 becomes 1 with 2 colours and 3 with 4 colours.
  return colours == 256 ? kIndexGrid[i] * 17 : kIndexGrid[i] % colours;
}

// A file of the test picture's size, to be filled in.
TBmp TestPicture() {
  TBmp bmp;
  bmp.Width = kWidth;
  bmp.Height = kHeight;
  return bmp;
}

// Little-endian, least significant byte first. The bytes from at to at + 3 must already exist,
// because operator[] does not grow the vector.
void SetU32(TBytes& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

enum class TRowOrder { BottomUp, TopDown };

// Rows of the index picture packed at `bits` per pixel, padded to four bytes.
TBytes IndexedRows(int bits, int colours, TRowOrder order) {
  // The row's bit count is rounded up to a multiple of 32, then turned into bytes. At 4 bits, 20
  // bits give (20 + 31) / 32 = 1 word, or 4 bytes. At 8 bits, 40 bits give 2 words, or 8 bytes.
  const int stride = (kWidth * bits + 31) / 32 * 4;
  TBytes out(static_cast<std::size_t>(stride * kHeight), 0);
  for (int y = 0; y < kHeight; ++y) {
    // A bottom-up file stores the picture's top row last, so y is mirrored. A top-down file keeps
    // y as it is.
    const int fileRow = order == TRowOrder::TopDown ? y : kHeight - 1 - y;
    for (int x = 0; x < kWidth; ++x) {
      const int bit = x * bits;
      const int index = IndexAt(y * kWidth + x, colours);
      // Pixels fill each byte from its most significant bits. At 4 bits, x = 0 shifts by 8 - 4 - 0
      // = 4 into the high nibble and x = 1 shifts by 0 into the low nibble. At 8 bits the shift is
      // always 0. The index already fits in `bits` because IndexAt reduces it modulo 1 << bits.
      out[fileRow * stride + bit / 8] |= static_cast<std::uint8_t>(index << (8 - bits - bit % 8));
    }
  }
  return out;
}

// An index at or past paletteEntries is expected to decode as black (0). With paletteEntries = 18,
// every grid index of 18 or more becomes 0.
std::vector<std::uint32_t> IndexedExpected(int colours, int paletteEntries = 256) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < kWidth * kHeight; ++i) {
    const int index = IndexAt(i, colours);
    out.push_back(index < paletteEntries ? Hex(PaletteColour(index)) : 0);
  }
  return out;
}

// The colour picture that the direct formats store.
TBgr DirectColour(int i) {
  // The direct formats carry the same colours that the 8-bit indexed picture shows, so both kinds
  // compare against one picture.
  return PaletteColour(IndexAt(i, 256));
}

std::uint32_t MaxOf(std::uint32_t mask) {
  // Shifts the mask's lowest set bit down to bit 0. For a contiguous mask this is the top level,
  // e.g. 0x07E0 gives 0x3F = 63.
  return mask == 0 ? 0 : mask >> std::countr_zero(mask);
}

std::uint32_t Quantise(std::uint8_t component, std::uint32_t mask) {
  if (mask == 0)
    return 0;
  const std::uint32_t max = MaxOf(mask);
  // Rounds component * max / 255 to the nearest level. The product is taken in 64 bits, so even a
  // full 32-bit mask cannot overflow. Example: component 128 under a 5-bit mask gives (128 * 31 +
  // 127) / 255 = 16.
  const auto level = static_cast<std::uint32_t>((std::uint64_t{component} * max + 127) / 255);
  return level << std::countr_zero(mask);
}

std::uint8_t Expand(std::uint8_t component, std::uint32_t mask) {
  if (mask == 0)
    return 0;
  const std::uint64_t max = MaxOf(mask);
  const std::uint64_t level = Quantise(component, mask) >> std::countr_zero(mask);
  // Takes the component through the mask's levels and back to 0–255, rounding by max / 2. This is
  // the value the decoder should produce. A 5-bit level 16 gives (16 * 255 + 15) / 31 = 132
  // (0x84), and level 31 gives exactly 255.
  return static_cast<std::uint8_t>((level * 255 + max / 2) / max);
}

// Rows of the colour picture at 16 or 32 bits through `masks`; alpha bits are set to show
// that they are ignored.
TBytes MaskedRows(int bits, TMasks masks, TRowOrder order) {
  const int stride = (kWidth * bits + 31) / 32 * 4;
  TBytes out(static_cast<std::size_t>(stride * kHeight), 0);
  for (int y = 0; y < kHeight; ++y) {
    const int fileRow = order == TRowOrder::TopDown ? y : kHeight - 1 - y;
    for (int x = 0; x < kWidth; ++x) {
      const TBgr c = DirectColour(y * kWidth + x);
      // Setting every alpha bit puts ones in bits that no colour mask covers.
      const std::uint32_t pixel = Quantise(c.Red, masks.Red) | Quantise(c.Green, masks.Green) |
                                  Quantise(c.Blue, masks.Blue) | masks.Alpha;
      // Only bits / 8 low bytes are written, least significant first. At 16 bits every mask must
      // therefore lie within the low 16 bits.
      for (int b = 0; b < bits / 8; ++b)
        out[fileRow * stride + x * bits / 8 + b] = static_cast<std::uint8_t>(pixel >> (8 * b));
    }
  }
  return out;
}

// Each component is run through its own mask. A zero mask yields 0, and alpha plays no part.
std::vector<std::uint32_t> MaskedExpected(TMasks masks) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < kWidth * kHeight; ++i) {
    const TBgr c = DirectColour(i);
    out.push_back(
        Hex({Expand(c.Blue, masks.Blue), Expand(c.Green, masks.Green), Expand(c.Red, masks.Red)}));
  }
  return out;
}

TBytes Rows24(TRowOrder order) {
  // Three bytes per pixel, rounded up to four: 15 bytes become 16.
  const int stride = (kWidth * 3 + 3) / 4 * 4;
  TBytes out(static_cast<std::size_t>(stride * kHeight), 0);
  for (int y = 0; y < kHeight; ++y) {
    const int fileRow = order == TRowOrder::TopDown ? y : kHeight - 1 - y;
    for (int x = 0; x < kWidth; ++x) {
      const TBgr c = DirectColour(y * kWidth + x);
      // Each pixel is stored as blue, green, red, in that byte order.
      out[fileRow * stride + 3 * x] = c.Blue;
      out[fileRow * stride + 3 * x + 1] = c.Green;
      out[fileRow * stride + 3 * x + 2] = c.Red;
    }
  }
  return out;
}

std::vector<std::uint32_t> DirectExpected() {
  // With full 8-bit masks, Quantise and Expand both return the component unchanged, e.g. (c * 255
  // + 127) / 255 = c. So this is the direct picture exactly.
  return MaskedExpected({0xFF0000, 0xFF00, 0xFF, 0});
}

constexpr TMasks kMasks555 = {0x7C00, 0x03E0, 0x001F, 0};
constexpr TMasks kMasks565 = {0xF800, 0x07E0, 0x001F, 0};
constexpr TMasks kMasks888 = {0xFF0000, 0x00FF00, 0x0000FF, 0};

// Reads three bytes per pixel in blue, green, red order. A trailing partial triple is dropped, so
// a short buffer shows up as a length mismatch.
std::vector<std::uint32_t> Colours(const TDecodedPicture& picture) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i + 2 < picture.Pixels.size(); i += 3)
    out.push_back(Hex({picture.Pixels[i], picture.Pixels[i + 1], picture.Pixels[i + 2]}));
  return out;
}

// A negative Height marks a top-down file. The palette always has the full 1 << bits entries.
TBmp Indexed(std::uint32_t headerSize, int bits, TRowOrder order = TRowOrder::BottomUp) {
  TBmp bmp = TestPicture();
  bmp.HeaderSize = headerSize;
  bmp.BitCount = static_cast<std::uint16_t>(bits);
  bmp.Height = order == TRowOrder::TopDown ? -kHeight : kHeight;
  bmp.Palette = PaletteOf(1 << bits);
  bmp.PixelData = IndexedRows(bits, 1 << bits, order);
  return bmp;
}

// The same height sign rule as Indexed; no palette is set.
TBmp Direct24(std::uint32_t headerSize, TRowOrder order = TRowOrder::BottomUp) {
  TBmp bmp = TestPicture();
  bmp.HeaderSize = headerSize;
  bmp.Height = order == TRowOrder::TopDown ? -kHeight : kHeight;
  bmp.PixelData = Rows24(order);
  return bmp;
}

TBmp Masked(std::uint32_t headerSize, int bits, std::uint32_t compression, TMasks masks,
            TRowOrder order = TRowOrder::BottomUp) {
  TBmp bmp = TestPicture();
  bmp.HeaderSize = headerSize;
  bmp.BitCount = static_cast<std::uint16_t>(bits);
  bmp.Compression = compression;
  bmp.Height = order == TRowOrder::TopDown ? -kHeight : kHeight;
  // A 40-byte header keeps its masks in a block after the header: three masks, or four when
  // compression is 6 and adds alpha. Larger headers carry the masks inside the header. Compression
  // 0 stores no masks at all.
  if (compression != 0 && headerSize == 40) {
    bmp.MasksAfterHeader = compression == 6 ? 4 : 3;
    bmp.Masks = masks;
  } else if (compression != 0) {
    bmp.HeaderMasks = masks;
  }
  // The pixels are packed with `masks` even when compression is 0. Those cases therefore expect
  // the decoder's default masks to equal the ones given.
  bmp.PixelData = MaskedRows(bits, masks, order);
  return bmp;
}

// RLE8, rows from the bottom: a run, a literal group of odd length running past the right edge,
// end of line; a run, a delta up and right, a run past the edge; end of bitmap.
TBmp Rle8() {
  // Trace, bottom row first. 3,1 paints index 1 at x 0–2. 0,3 is a literal 2,3,4 plus one pad
  // byte, so x 5 is dropped. 0,0 ends the line. 1,7 sets x 0 of the middle row. 0,2,2,1 moves
  // right 2 and up 1, to x 3 of the top row. 4,8 fills x 3–4 and drops two pixels. 0,1 ends the
  // bitmap. Pixels the stream skips take index 0.
  TBmp bmp = TestPicture();
  bmp.BitCount = 8;
  bmp.Compression = 1;
  bmp.Palette = PaletteOf(16);
  bmp.PixelData = {3, 1, 0, 3, 2, 3, 4, 0, 0, 0, //
                   1, 7, 0, 2, 2, 1,             //
                   4, 8, 0, 1};
  return bmp;
}

// RLE4, the same path with alternating nibbles and a five-nibble literal group.
TBmp Rle4() {
  // 2,0x12 gives 1,2. The literal 0,5 reads 3,4,5,F,6 from three bytes and one pad byte, keeping
  // only 3,4,5 at x 2–4. 4,0x89 alternates 8,9 from x 3.
  TBmp bmp = TestPicture();
  bmp.BitCount = 4;
  bmp.Compression = 2;
  bmp.Palette = PaletteOf(16);
  bmp.PixelData = {2, 0x12, 0, 5, 0x34, 0x5F, 0x60, 0, 0, 0, //
                   1, 0x70, 0, 2, 2,    1,                   //
                   4, 0x89, 0, 1};
  return bmp;
}

std::vector<std::uint32_t> FromIndices(const std::vector<int>& indices) {
  std::vector<std::uint32_t> out;
  for (int index : indices)
    out.push_back(Hex(PaletteColour(index)));
  return out;
}

struct TValidCase {
  const char* Name;
  TBmp Bmp;
  std::vector<std::uint32_t> Expected;
};

// Each case builds one header, depth or quirk of the same picture, together with the colours it
// must decode to.
std::vector<TValidCase> ValidCases() {
  TBmp shortDeclared = Indexed(40, 8);
  shortDeclared.ColorsUsed = 18; // entries past 18 are stored but not declared
  TBmp shortStored = Indexed(40, 8);
  shortStored.Palette.resize(18); // the pixel data starts after 18 entries
  TBmp noPalette = Indexed(40, 8);
  noPalette.Palette.clear();
  TBmp v5IgnoresMasksWithoutBitFields = Masked(124, 32, 0, kMasks888);
  // These masks are stored but compression 0 is declared, so the expected colours come from the
  // plain 32-bit layout.
  v5IgnoresMasksWithoutBitFields.HeaderMasks = kMasks565;
  TBmp lastPaddingMissing = Direct24(40);
  // The last stored row is the top one, 15 bytes plus 1 pad byte. Only the pad byte is removed.
  lastPaddingMissing.PixelData.pop_back();

  // The first mask has 10 bits per colour plus two alpha bits. In `shuffled`, blue sits in the top
  // byte and alpha in the bottom. `lowRed` swaps red and blue compared with kMasks888.
  const TMasks masks101010 = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000};
  const TMasks masks4444 = {0x0F00, 0x00F0, 0x000F, 0xF000};
  const TMasks shuffled = {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF};
  const TMasks lowRed = {0x0000FF, 0x00FF00, 0xFF0000, 0};

  return {
      {"core 1-bit", Indexed(12, 1), IndexedExpected(2)},
      {"core 4-bit", Indexed(12, 4), IndexedExpected(16)},
      {"core 8-bit", Indexed(12, 8), IndexedExpected(256)},
      {"core 24-bit", Direct24(12), DirectExpected()},
      {"os2-16 8-bit", Indexed(16, 8), IndexedExpected(256)},
      {"os2-16 24-bit", Direct24(16), DirectExpected()},
      {"os2-64 4-bit", Indexed(64, 4), IndexedExpected(16)},
      {"os2-64 24-bit", Direct24(64), DirectExpected()},
      {"info 1-bit", Indexed(40, 1), IndexedExpected(2)},
      {"info 2-bit", Indexed(40, 2), IndexedExpected(4)},
      {"info 4-bit", Indexed(40, 4), IndexedExpected(16)},
      {"info 8-bit", Indexed(40, 8), IndexedExpected(256)},
      {"info 24-bit", Direct24(40), DirectExpected()},
      {"info 24-bit top-down", Direct24(40, TRowOrder::TopDown), DirectExpected()},
      {"info 16-bit default 555", Masked(40, 16, 0, kMasks555), MaskedExpected(kMasks555)},
      {"info 32-bit default ignores alpha byte",
       Masked(40, 32, 0, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}), DirectExpected()},
      {"info 16-bit bitfields 565", Masked(40, 16, 3, kMasks565), MaskedExpected(kMasks565)},
      {"info 32-bit alpha bitfields", Masked(40, 32, 6, shuffled), MaskedExpected(shuffled)},
      {"52 32-bit 10-10-10", Masked(52, 32, 3, masks101010), MaskedExpected(masks101010)},
      {"56 16-bit alpha 4-4-4-4", Masked(56, 16, 6, masks4444), MaskedExpected(masks4444)},
      {"v4 16-bit 565", Masked(108, 16, 3, kMasks565), MaskedExpected(kMasks565)},
      {"v5 32-bit red low top-down", Masked(124, 32, 3, lowRed, TRowOrder::TopDown),
       MaskedExpected(lowRed)},
      {"v5 32-bit plain ignores header masks", v5IgnoresMasksWithoutBitFields, DirectExpected()},
      {"v5 8-bit top-down", Indexed(124, 8, TRowOrder::TopDown), IndexedExpected(256)},
      {"palette shorter than declared", shortDeclared, IndexedExpected(256, 18)},
      {"palette cut by pixel offset", shortStored, IndexedExpected(256, 18)},
      {"no palette", noPalette, IndexedExpected(256, 0)},
      {"last row padding missing", lastPaddingMissing, DirectExpected()},
      {"rle8", Rle8(),
       FromIndices({0, 0, 0, 8, 8, //
                    7, 0, 0, 0, 0, //
                    1, 1, 1, 2, 3})},
      {"rle4", Rle4(),
       FromIndices({0, 0, 0, 8, 9, //
                    7, 0, 0, 0, 0, //
                    1, 2, 3, 4, 5})},
  };
}

// Every variant passes through BmpBytes and DecodeBmp. It must come out as 5 x 3 pixels in 24-bit
// form, three bytes each. The size is asserted before the colours so that Colours compares equal
// lengths.
TEST(DecodeBmp, DecodesEveryVariantToTheSamePixels) {
  for (const TValidCase& c : ValidCases()) {
    SCOPED_TRACE(c.Name);
    const TDecodedPicture picture = DecodeBmp(BmpBytes(c.Bmp), "pic.bmp");
    EXPECT_EQ(picture.Width, kWidth);
    EXPECT_EQ(picture.Height, kHeight);
    EXPECT_EQ(picture.Format, TPixelFormat::pf24bit);
    ASSERT_EQ(picture.Pixels.size(), std::size_t{kWidth * kHeight * 3});
    EXPECT_EQ(Colours(picture), c.Expected);
  }
}

// A single-row 16-bit picture, 565, with the given pixels.
TBytes Row565(const std::vector<std::uint16_t>& pixels) {
  // Starts from a 565 bit-field file, then replaces its size and its data. Three pixels take 6
  // bytes, which are padded to 8.
  TBmp bmp = Masked(40, 16, 3, kMasks565);
  bmp.Width = static_cast<std::int32_t>(pixels.size());
  bmp.Height = 1;
  bmp.PixelData.clear();
  for (std::uint16_t p : pixels)
    PutU16(bmp.PixelData, p);
  bmp.PixelData.resize((bmp.PixelData.size() + 3) / 4 * 4, 0);
  return BmpBytes(bmp);
}

TEST(DecodeBmp, ScalesMaskLevelsToTheFullRange) {
  // Full levels must reach 255 (a plain shift gives 248 and 252), middle levels round.
  const TDecodedPicture picture = DecodeBmp(Row565({0xFFFF, 0x8410, 0x0000}), "p.bmp");
  // 0x8410 holds 5-bit red 16, 6-bit green 32 and 5-bit blue 16. These scale to (16 * 255 + 15) /
  // 31 = 132 (0x84) and (32 * 255 + 31) / 63 = 130 (0x82).
  EXPECT_EQ(Colours(picture), (std::vector<std::uint32_t>{0xFFFFFF, 0x848284, 0x000000}));
}

// Build runs only inside the test loop. Phrase must appear somewhere in the message.
struct TMalformedCase {
  const char* Name;
  std::function<TBytes()> Build;
  const char* Phrase;
};

TBytes Base() {
  return BmpBytes(Direct24(40));
}

// The bytes are taken by value, so each case edits its own copy of Base().
TBytes WithU32(TBytes bytes, std::size_t at, std::uint32_t v) {
  SetU32(bytes, at, v);
  return bytes;
}

TBytes Cut(TBytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

TBytes WithRle8Stream(TBytes stream) {
  TBmp bmp = Rle8();
  bmp.PixelData = std::move(stream);
  return BmpBytes(bmp);
}

// Header field positions in the file.
constexpr std::size_t kOffsetField = 10;
// The file header takes 14 bytes, so the info header begins here with its size. Width and height
// follow as 32-bit values. The plane count sits at 26 and the 16-bit bit count at 28.
constexpr std::size_t kHeaderSizeField = 14;
constexpr std::size_t kWidthField = 18;
constexpr std::size_t kHeightField = 22;
constexpr std::size_t kBitCountField = 28;
constexpr std::size_t kCompressionField = 30;

// Each case is a valid file with one field broken, or a cut stream. The size cases work as 32-bit
// values: 0xFFFFFFFB reads as -5, 0x80000000 has no positive counterpart, and 32768 x 32768 = 2^30
// exceeds the 16777216-pixel limit. A 64-byte header with compression 3 selects the OS/2 scheme,
// not bit fields.
std::vector<TMalformedCase> MalformedCases() {
  return {
      {"not BM", [] { return WithU32(Base(), 0, 0x0000'4D58); }, "(the file does not start with \"BM\")"},
      {"empty", [] { return TBytes{}; }, "(the file does not start with \"BM\")"},
      {"file header only", [] { return Cut(Base(), 16); }, "(the header is cut short)"},
      {"info header cut", [] { return Cut(Base(), 14 + 30); }, "(the header is cut short)"},
      {"bit-field masks cut",
       [] { return Cut(BmpBytes(Masked(40, 16, 3, kMasks565)), 14 + 40 + 8); },
       "(the header is cut short)"},
      {"unknown header size", [] { return WithU32(Base(), kHeaderSizeField, 20); },
       "(unknown header size 20)"},
      {"embedded JPEG", [] { return WithU32(Base(), kCompressionField, 4); },
       "BMP files with an embedded JPEG or PNG are not supported"},
      {"embedded PNG", [] { return WithU32(Base(), kCompressionField, 5); },
       "BMP files with an embedded JPEG or PNG are not supported"},
      {"OS/2 Huffman", [] { return WithU32(BmpBytes(Indexed(64, 1)), kCompressionField, 3); },
       "BMP files with the OS/2 compression 3"},
      {"unknown compression", [] { return WithU32(Base(), kCompressionField, 7); },
       "(unknown compression 7)"},
      {"RLE8 at 24 bits", [] { return WithU32(Base(), kCompressionField, 1); },
       "(24 bits per pixel cannot go with compression 1)"},
      {"bit fields at 8 bits",
       [] { return WithU32(BmpBytes(Indexed(40, 8)), kCompressionField, 3); },
       "(8 bits per pixel cannot go with compression 3)"},
      {"bit count 7",
       [] {
         // Only the low byte of the 16-bit bit count changes; the high byte stays 0.
         TBytes b = Base();
         b[kBitCountField] = 7;
         return b;
       },
       "(7 bits per pixel cannot go with compression 0)"},
      {"zero width", [] { return WithU32(Base(), kWidthField, 0); }, "(invalid width 0)"},
      {"negative width", [] { return WithU32(Base(), kWidthField, 0xFFFF'FFFB); },
       "(invalid width -5)"},
      {"zero height", [] { return WithU32(Base(), kHeightField, 0); }, "(invalid height 0)"},
      {"INT_MIN height", [] { return WithU32(Base(), kHeightField, 0x8000'0000); },
       "(invalid height -2147483648)"},
      {"too wide", [] { return WithU32(Base(), kWidthField, kMaxPictureSide + 1); },
       "(the picture is too large (32769 x 3; at most 32768 per side and 16777216 pixels in all))"},
      {"too tall top-down",
       [] { return WithU32(Base(), kHeightField, static_cast<std::uint32_t>(-32769)); },
       "(the picture is too large (5 x 32769; at most 32768 per side and 16777216 pixels in all))"},
      {"too many pixels",
       [] { return WithU32(WithU32(Base(), kWidthField, 32768), kHeightField, 32768); },
       "(the picture is too large (32768 x 32768; at most 32768 per side and 16777216 pixels in "
       "all))"},
      {"pixel offset past the end", [] { return WithU32(Base(), kOffsetField, 200); },
       "(the pixel data offset 200 lies outside the file)"},
      {"pixel offset inside the header", [] { return WithU32(Base(), kOffsetField, 30); },
       "(the pixel data offset 30 overlaps the header)"},
      {"last row short of its pixels", [] { return Cut(Base(), Base().size() - 2); },
       "(the pixel data is cut short)"},
      {"height beyond the data", [] { return WithU32(Base(), kHeightField, 4); },
       "(the pixel data is cut short)"},
      {"non-contiguous mask",
       [] {
         // The red mask 0xFF00FF has a gap of eight zero bits between its two halves.
         return BmpBytes(Masked(40, 32, 3, {0xFF00FF, 0x00FF00, 0, 0}));
       },
       "(a colour mask's bits are not contiguous)"},
      {"RLE top-down", [] { return WithU32(BmpBytes(Rle8()), kHeightField, 0xFFFF'FFFD); },
       "(an RLE-compressed picture cannot be stored top-down)"},
      {"RLE without end of bitmap",
       [] {
         // One run and an end of line, after which the stream stops with no end-of-bitmap code.
         return WithRle8Stream({3, 1, 0, 0});
       },
       "(the RLE data is cut short)"},
      {"RLE delta cut",
       [] {
         // The delta escape 0,2 needs two more bytes, but only one follows.
         return WithRle8Stream({3, 1, 0, 2, 1});
       },
       "(the RLE data is cut short)"},
      {"RLE literal group cut",
       [] {
         // The literal group announces five indices, but only three bytes follow.
         return WithRle8Stream({0, 5, 1, 2, 3});
       },
       "(the RLE data is cut short)"},
      {"RLE empty stream", [] { return WithRle8Stream({}); }, "(the RLE data is cut short)"},
  };
}

// rfind at position 0 is a prefix test: the message must begin with the file name and a colon.
TEST(DecodeBmp, RejectsMalformedFilesNamingFileAndFault) {
  for (const TMalformedCase& c : MalformedCases()) {
    SCOPED_TRACE(c.Name);
    try {
      DecodeBmp(c.Build(), "dat/fiwa.bmp");
      ADD_FAILURE() << "accepted";
    } catch (const EInvalidGraphic& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("dat/fiwa.bmp: ", 0), 0u) << message;
      EXPECT_NE(message.find(c.Phrase), std::string::npos) << message;
    }
  }
}

// The reader's refusal, with the translated reason inside the translated frame.
TEST(DecodeBmp, RefusalSpeaksTheLocalesLanguage) {
  const struct {
    TLanguage Language;
    const char* Message;
  } cases[] = {
      {TLanguage::English, "dat/fiwa.bmp: the bitmap image is not valid (invalid width 0)"},
      {TLanguage::Japanese, "dat/fiwa.bmp: ビットマップ イメージは有効ではありません (幅 0 は無効です)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(LanguageName(c.Language));
    // The scope object lives to the end of the iteration, so it covers the decode and the message
    // it builds.
    const TLanguageScope language(c.Language);
    try {
      DecodeBmp(WithU32(Base(), kWidthField, 0), "dat/fiwa.bmp");
      ADD_FAILURE() << "accepted";
    } catch (const EInvalidGraphic& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

// Every prefix and many single-byte corruptions of every valid file either decode to a picture
// of the stated size or raise EInvalidGraphic; the sanitizer build catches stray reads.
TEST(DecodeBmp, SurvivesTruncationAndCorruption) {
  // An ASSERT inside the lambda returns from the lambda only. The loop carries on with the next
  // input.
  const auto check = [](const TBytes& bytes) {
    try {
      const TDecodedPicture picture = DecodeBmp(bytes, "x.bmp");
      ASSERT_EQ(picture.Pixels.size(),
                static_cast<std::size_t>(picture.Width) * picture.Height * 3);
    } catch (const EInvalidGraphic& e) {
      // A refusal is a right answer to a broken file, as long as it says which file.
      EXPECT_EQ(std::string(e.what()).rfind("x.bmp: ", 0), 0u) << e.what();
    }
  };
  std::vector<TBytes> files;
  for (const TValidCase& c : ValidCases())
    files.push_back(BmpBytes(c.Bmp));
  for (const TBytes& file : files) {
    // Every proper prefix, from the empty file up to one byte short.
    for (std::size_t size = 0; size < file.size(); ++size)
      check(TBytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)));
    for (std::size_t at = 0; at < file.size(); ++at) {
      // Five values per byte. XOR with 0x55 always differs from the original, while the fixed
      // values may equal it.
      for (std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0x01}, std::uint8_t{0x7F},
                                 std::uint8_t{0xFF}, static_cast<std::uint8_t>(file[at] ^ 0x55)}) {
        TBytes corrupted = file;
        corrupted[at] = value;
        check(corrupted);
      }
    }
  }
}

class ReadWholeFileTest : public ::testing::Test {
protected:
  // The folder name joins the process id and the test name, so runs and tests never share a
  // folder. remove_all clears what an earlier run under the same id left behind.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("porumina_bmp_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    // Owner rights are added back to the folder before removal, and errors are ignored, so
    // teardown never throws.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string PathOf(const std::string& leaf) const { return (dir_ / leaf).string(); }

  // Returns the EFOpenError message, or "no error" when the read succeeds. Any other exception
  // propagates.
  static std::string OpenErrorOf(const std::string& path) {
    try {
      ReadWholeFile(path);
    } catch (const EFOpenError& e) {
      return e.what();
    }
    return "no error";
  }

  std::filesystem::path dir_;
};

TEST_F(ReadWholeFileTest, ReadsWholeFileIncludingEmpty) {
  // The inner block closes both streams, so the data is flushed before it is read back. The second
  // stream only creates an empty file.
  const TBytes contents = Base();
  {
    std::ofstream out(PathOf("pic.bmp"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(contents.data()),
              static_cast<std::streamsize>(contents.size()));
    std::ofstream empty(PathOf("empty.bmp"), std::ios::binary);
  }
  EXPECT_EQ(ReadWholeFile(PathOf("pic.bmp")), contents);
  EXPECT_TRUE(ReadWholeFile(PathOf("empty.bmp")).empty());
}

// FIFOs, ENOTDIR and file modes that lock out a user are POSIX's; the Windows build leaves
// these two out.
#ifndef _WIN32
TEST_F(ReadWholeFileTest, RefusesWhatCannotBeReadNamingFileAndReason) {
  // Builds one folder, one FIFO, and one sparse file a byte over kMaxImageFileBytes.
  std::filesystem::create_directory(PathOf("folder"));
  ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0);
  {
    // Sparse, so the oversized file costs no disk space.
    std::ofstream big(PathOf("big.bmp"), std::ios::binary);
  }
  std::filesystem::resize_file(PathOf("big.bmp"),
                               static_cast<std::uintmax_t>(kMaxImageFileBytes) + 1);

  // Using a regular file as a folder fails with ENOTDIR, which the reason names by number.
  const std::pair<std::string, std::string> cases[] = {
      {PathOf("missing.bmp"), "file not found"},
      {PathOf("folder"), "it is a folder"},
      {PathOf("pipe"), "it is not a regular file"},
      {PathOf("big.bmp"), "the file is too large"},
      {PathOf("big.bmp/inner"), "error number " + std::to_string(ENOTDIR)},
  };
  for (const auto& [path, reason] : cases)
    EXPECT_EQ(OpenErrorOf(path), "cannot open the file " + path + ": " + reason);
}

#endif

// The refusal in both languages, whole: the catalogue puts the file and the reason in place.
TEST_F(ReadWholeFileTest, RefusalSpeaksTheLocalesLanguage) {
  // PathOf("") is the test folder with a trailing separator, and the message repeats it as given.
  const struct {
    TLanguage Language;
    std::string Missing;
    std::string Folder;
  } cases[] = {
      {TLanguage::English, "cannot open the file " + PathOf("missing.bmp") + ": file not found",
       "cannot open the file " + PathOf("") + ": it is a folder"},
      {TLanguage::Japanese, "ファイル " + PathOf("missing.bmp") + " を開けません: ファイルが見つかりません",
       "ファイル " + PathOf("") + " を開けません: ディレクトリです"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(LanguageName(c.Language));
    const TLanguageScope language(c.Language);
    EXPECT_EQ(OpenErrorOf(PathOf("missing.bmp")), c.Missing);
    EXPECT_EQ(OpenErrorOf(PathOf("")), c.Folder);
  }
}

TEST_F(ReadWholeFileTest, RelativePathNamesTheWorkingFolderItWasLookedUpFrom) {
  // The relative path has to resolve from the test folder. The old working folder is restored
  // before any expectation runs.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  const std::string message = OpenErrorOf("dat/fiwa.bmp");
  std::string japanese;
  {
    const TLanguageScope language(TLanguage::Japanese);
    japanese = OpenErrorOf("dat/fiwa.bmp");
  }
  std::filesystem::current_path(previous);
  // The canonical form of the folder is the form the message is expected to carry.
  const std::string folder = std::filesystem::canonical(dir_).string();
  EXPECT_EQ(message, "cannot open the file dat/fiwa.bmp: file not found (looked for it from the "
                     "working folder " + folder + ")");
  EXPECT_EQ(japanese, "ファイル dat/fiwa.bmp を開けません: ファイルが見つかりません (作業フォルダ " +
                          folder + " から探しました)");
}

#ifndef _WIN32
TEST_F(ReadWholeFileTest, RefusesUnreadableFile) {
  // A process with effective user id 0 ignores permission bits, so the refusal could not happen.
  if (::geteuid() == 0)
    GTEST_SKIP() << "root reads every file";
  const std::string path = PathOf("locked.bmp");
  {
    std::ofstream out(path, std::ios::binary);
    out << "BM";
  }
  // Removes every permission, so opening the file for reading fails.
  std::filesystem::permissions(path, std::filesystem::perms::none);
  EXPECT_EQ(OpenErrorOf(path), "cannot open the file " + path + ": permission denied");
}

#endif

} // namespace
