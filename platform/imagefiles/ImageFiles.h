// Decoding of picture files into plain pixel buffers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "PixelTypes.h"

// A decoded picture: rows top-down, tightly packed, in Format (pf24bit: blue, green, red;
// pf8bit: one grey level per pixel).
struct TDecodedPicture {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  TPixelFormat Format = TPixelFormat::pf24bit;
  std::vector<std::uint8_t> Pixels;
};

// Largest file the readers take into memory.
constexpr std::int64_t kMaxImageFileBytes = std::int64_t{256} << 20;

// Whether a picture of this size is beyond what the readers allocate (kMaxPictureSide,
// kMaxPicturePixels); both sizes are taken as the file claims them, before any allocation.
bool IsPictureTooLarge(std::int64_t width, std::int64_t height);

// The refusal text for a picture IsPictureTooLarge turns away: its size and the limits.
std::string TooLargeReason(std::int64_t width, std::int64_t height);

// Reads a whole regular file; raises EFOpenError naming `path` and the reason.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// The generation of a BMP info header, told by the size it states.
enum class TBmpHeaderKind { Core, Os2, Info, Unknown };

// What the headers of a BMP file state, read as far as the bytes go and before any value is
// checked: what the decoder starts from, and what a tool can show of a file it refuses.
struct TBmpHeaderInfo {
  std::uint32_t Size = 0; // of the info header, as stated
  TBmpHeaderKind Kind = TBmpHeaderKind::Unknown;
  bool Complete = false;       // the bytes hold the whole info header
  bool HasGeometry = false;    // the bytes hold Width, Height and BitCount
  bool HasCompression = false; // the header has Compression and ColorsUsed, and the bytes hold them
  std::int64_t Width = 0;
  std::int64_t Height = 0; // negative: rows stored top-down
  std::uint16_t BitCount = 0;
  std::uint32_t Compression = 0; // 0 (uncompressed) without the field
  std::uint32_t ColorsUsed = 0;  // 0 (as many as the bit count allows) without the field
};

// Reads the headers of the BMP file held in `data` as far as they are there; nothing when the
// data do not start with "BM" or end before the info header's size.
std::optional<TBmpHeaderInfo> ReadBmpHeaderInfo(std::span<const std::uint8_t> data);

// Decodes a BMP file held in `data`; raises EInvalidGraphic naming `name` and what is wrong.
TDecodedPicture DecodeBmp(std::span<const std::uint8_t> data, const std::string& name);

// Decodes a JPEG file held in `data`; raises EJPEG naming `name` and the decoder's complaint.
TDecodedPicture DecodeJpeg(std::span<const std::uint8_t> data, const std::string& name);
