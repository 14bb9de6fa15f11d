// BMP files written byte by byte at test time, in any header generation, bit depth and
// compression, so that no binary fixture is needed in the tree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

using TBytes = std::vector<std::uint8_t>;

struct TBgr {
  std::uint8_t Blue = 0, Green = 0, Red = 0;
};

struct TMasks {
  std::uint32_t Red = 0, Green = 0, Blue = 0, Alpha = 0;
};

// A file to write: its headers' fields, the masks, the palette and the pixel data as stored.
struct TBmp {
  std::uint32_t HeaderSize = 40;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::uint16_t BitCount = 24;
  std::uint32_t Compression = 0;
  std::uint32_t ColorsUsed = 0;
  TMasks HeaderMasks;       // written inside headers of 52 bytes and more
  int MasksAfterHeader = 0; // 3 or 4 masks following a 40-byte header
  TMasks Masks;
  std::vector<TBgr> Palette;
  TBytes PixelData;
};

inline void PutU16(TBytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void PutU32(TBytes& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// The whole file: file header, info header, masks, palette, pixel data, with the sizes and the
// pixel offset filled in.
inline TBytes BmpBytes(const TBmp& bmp) {
  const bool core = bmp.HeaderSize == 12;
  const std::size_t paletteBytes = bmp.Palette.size() * (core ? 3 : 4);
  const std::uint32_t offset =
      static_cast<std::uint32_t>(14 + bmp.HeaderSize + 4 * bmp.MasksAfterHeader + paletteBytes);
  TBytes out = {'B', 'M'};
  PutU32(out, offset + static_cast<std::uint32_t>(bmp.PixelData.size()));
  PutU32(out, 0);
  PutU32(out, offset);
  PutU32(out, bmp.HeaderSize);
  if (core) {
    PutU16(out, static_cast<std::uint32_t>(bmp.Width));
    PutU16(out, static_cast<std::uint32_t>(bmp.Height));
  } else {
    PutU32(out, static_cast<std::uint32_t>(bmp.Width));
    PutU32(out, static_cast<std::uint32_t>(bmp.Height));
  }
  PutU16(out, 1);
  PutU16(out, bmp.BitCount);
  if (bmp.HeaderSize >= 40) {
    PutU32(out, bmp.Compression);
    PutU32(out, static_cast<std::uint32_t>(bmp.PixelData.size()));
    PutU32(out, 2835);
    PutU32(out, 2835);
    PutU32(out, bmp.ColorsUsed);
    PutU32(out, 0);
  }
  if (bmp.HeaderSize >= 52) {
    PutU32(out, bmp.HeaderMasks.Red);
    PutU32(out, bmp.HeaderMasks.Green);
    PutU32(out, bmp.HeaderMasks.Blue);
  }
  if (bmp.HeaderSize >= 56)
    PutU32(out, bmp.HeaderMasks.Alpha);
  out.resize(14 + bmp.HeaderSize, 0);
  const std::array<std::uint32_t, 4> after = {bmp.Masks.Red, bmp.Masks.Green, bmp.Masks.Blue,
                                              bmp.Masks.Alpha};
  for (int i = 0; i < bmp.MasksAfterHeader; ++i)
    PutU32(out, after[static_cast<std::size_t>(i)]);
  for (const TBgr& c : bmp.Palette) {
    out.insert(out.end(), {c.Blue, c.Green, c.Red});
    if (!core)
      out.push_back(0);
  }
  out.insert(out.end(), bmp.PixelData.begin(), bmp.PixelData.end());
  return out;
}
