// Tells someone who drew their own sprite what the game will make of it: the file's format,
// its size, the key colour, how many roots the tendrils grow from, and whether the game starts.
// Everything is decided by the game's own loading, keying and root-counting code.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Errors.h"
#include "ImageFiles.h"
#include "Translate.h"
#include "UnitBmp.h"
#include "VelkBmp.h"

namespace {

constexpr int kExitDecoded = 0;
constexpr int kExitNotDecoded = 1;
constexpr int kExitUsage = 2;

void PrintUsage() {
  std::cerr << Tr("usage: spritecheck FILE [--dump OUT.ppm]\n");
}

bool LooksLikeJpeg(std::span<const std::uint8_t> data) {
  return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool LooksLikeBmp(std::span<const std::uint8_t> data) {
  return data.size() >= 2 && data[0] == 'B' && data[1] == 'M';
}

std::string BmpHeaderName(const TBmpHeaderInfo& header) {
  switch (header.Kind) {
  case TBmpHeaderKind::Core:
    return "BITMAPCOREHEADER";
  case TBmpHeaderKind::Os2:
    return "OS/2 BITMAPINFOHEADER2";
  case TBmpHeaderKind::Unknown:
    return Tr("unknown header");
  case TBmpHeaderKind::Info:
    break;
  }
  // Each Windows generation after the first grew the header by its new fields.
  switch (header.Size) {
  case 40:
    return "BITMAPINFOHEADER";
  case 52:
  case 56:
    return "BITMAPV3INFOHEADER";
  case 108:
    return "BITMAPV4HEADER";
  default:
    return "BITMAPV5HEADER";
  }
}

// OS/2 2.x headers are their own generation: the same field, other meanings.
std::string BmpCompressionName(std::uint32_t compression, TBmpHeaderKind kind) {
  if (kind == TBmpHeaderKind::Os2) {
    if (compression == 3)
      return "Huffman 1D (OS/2)";
    if (compression == 4)
      return "RLE24 (OS/2)";
  }
  switch (compression) {
  case 0:
    return Tr("uncompressed");
  case 1:
    return "RLE8";
  case 2:
    return "RLE4";
  case 3:
    return Tr("bit fields");
  case 4:
    return Tr("embedded JPEG");
  case 5:
    return Tr("embedded PNG");
  case 6:
    return Tr("alpha bit fields");
  default:
    return TrFormat("compression %1$s", compression);
  }
}

// What the BMP headers claim, as the game's reader reads them before checking anything, or
// nothing when they are too short to say.
std::optional<std::string> DescribeBmp(std::span<const std::uint8_t> data) {
  const std::optional<TBmpHeaderInfo> header = ReadBmpHeaderInfo(data);
  if (!header || !header->HasGeometry)
    return std::nullopt;
  std::string text = TrFormat("%1$s (%2$s bytes), %3$s bits per pixel", BmpHeaderName(*header),
                              header->Size, header->BitCount);
  if (header->HasCompression) {
    text += ", " + BmpCompressionName(header->Compression, header->Kind);
    if (header->ColorsUsed != 0)
      text += ", " + TrFormat("%1$s palette colours", header->ColorsUsed);
  }
  const std::int64_t rows = header->Height < 0 ? -header->Height : header->Height;
  text += ", " + TrFormat("stored %1$s x %2$s", header->Width, rows);
  text += ", ";
  text += header->Height < 0 ? Tr("top-down") : Tr("bottom-up");
  return text;
}

std::string JpegFrameName(std::uint8_t marker) {
  switch (marker) {
  case 0xC0:
    return Tr("baseline");
  case 0xC1:
    return Tr("extended sequential");
  case 0xC2:
    return Tr("progressive");
  case 0xC3:
    return Tr("lossless");
  case 0xC9:
  case 0xCA:
  case 0xCB:
    return Tr("arithmetic-coded");
  default:
    return Tr("hierarchical");
  }
}

std::string JpegComponentsName(std::uint32_t components) {
  switch (components) {
  case 1:
    return Tr("1 component (grey)");
  case 3:
    return Tr("3 components (colour)");
  case 4:
    return Tr("4 components (CMYK)");
  default:
    return TrFormat("%1$s components", components);
  }
}

// What the JPEG frame header claims, or nothing when no frame header is found.
std::optional<std::string> DescribeJpeg(std::span<const std::uint8_t> data) {
  if (!LooksLikeJpeg(data))
    return std::nullopt;
  std::size_t at = 2;
  while (at + 4 <= data.size()) {
    if (data[at] != 0xFF)
      return std::nullopt;
    const std::uint8_t marker = data[at + 1];
    if (marker == 0xFF) {
      ++at; // fill byte
      continue;
    }
    const std::size_t length = (static_cast<std::size_t>(data[at + 2]) << 8) | data[at + 3];
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 10 > data.size())
        return std::nullopt;
      const std::uint32_t precision = data[at + 4];
      const std::uint32_t height = (static_cast<std::uint32_t>(data[at + 5]) << 8) | data[at + 6];
      const std::uint32_t width = (static_cast<std::uint32_t>(data[at + 7]) << 8) | data[at + 8];
      return JpegFrameName(marker) + ", " + JpegComponentsName(data[at + 9]) + ", " +
             TrFormat("%1$s-bit samples", precision) + ", " +
             TrFormat("stored %1$s x %2$s", width, height);
    }
    if (marker == 0xDA || length < 2)
      return std::nullopt; // scan data before any frame header: nothing more to read cheaply
    at += 2 + length;
  }
  return std::nullopt;
}

// The file's bytes, or nothing when it cannot be opened: the game's reader reports that below,
// in its own words.
std::optional<std::vector<std::uint8_t>> ReadIfOpened(const std::string& path) {
  try {
    return ReadWholeFile(path);
  } catch (const EFOpenError&) {
    return std::nullopt;
  }
}

// Format line and header line as far as the bytes tell them without decoding.
void PrintFormat(const std::string& path) {
  const bool asJpeg = IsJpegPath(path);
  std::cout << TrFormat("format: %1$s (chosen by the file name, as the game does)\n",
                        asJpeg ? "JPEG" : "BMP");
  const std::optional<std::vector<std::uint8_t>> read = ReadIfOpened(path);
  if (!read)
    return;
  const std::vector<std::uint8_t>& bytes = *read;
  if (!asJpeg && LooksLikeJpeg(bytes))
    std::cout << Tr("note: the content is JPEG, but the game reads it as BMP because the name "
                    "does not end in .jpg or .jpeg\n");
  if (asJpeg && LooksLikeBmp(bytes))
    std::cout << Tr("note: the content is BMP, but the game reads it as JPEG because of its "
                    "name\n");
  const std::optional<std::string> header = asJpeg ? DescribeJpeg(bytes) : DescribeBmp(bytes);
  if (header)
    std::cout << TrFormat("header: %1$s\n", *header);
}

// Writes the picture as a binary PPM; false when the file cannot be written.
bool WritePpm(TVelkBitmap& picture, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << picture.Width() << " " << picture.Height() << "\n255\n";
  std::vector<char> line(static_cast<std::size_t>(picture.Width()) * 3);
  for (std::int32_t y = 0; y < picture.Height(); ++y) {
    const TPixelRow row = picture.FRows[y];
    for (std::int32_t x = 0; x < picture.Width(); ++x) {
      const TPixel pixel = row[x];
      const std::size_t at = static_cast<std::size_t>(x) * 3;
      line[at] = static_cast<char>(pixel.Red);
      line[at + 1] = static_cast<char>(pixel.Green);
      line[at + 2] = static_cast<char>(pixel.Blue);
    }
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
  }
  out.close();
  return static_cast<bool>(out);
}

// Loads, keys and counts the roots exactly as the game's start does, then draws one frame with
// them, so anything the game would trip over at start shows here. The file is decoded a second
// time for this: the first decoding (the description and the dump) must see it unkeyed.
void CheckAsTheGameDoes(const std::string& path, bool& rootsShown) {
  SceneSetupFrom(path);
  std::cout << TrFormat("roots: %1$s\n", Roots.size());
  rootsShown = true;
  DrawScene();
}

int Run(const std::string& path, const std::optional<std::string>& dumpPath) {
  std::cout << TrFormat("file: %1$s\n", path);
  PrintFormat(path);
  TVelkBitmap decoded;
  try {
    decoded.LoadFromPath(path);
  } catch (const std::exception& error) {
    std::cout << Tr("decoded: no\n");
    std::cout << TrFormat("game: refuses: %1$s\n", error.what());
    return kExitNotDecoded;
  }
  std::cout << Tr("decoded: yes\n");
  std::cout << TrFormat("size: %1$sx%2$s\n", decoded.Width(), decoded.Height());
  if (decoded.Width() > 0 && decoded.Height() > 0) {
    const TPixel key = decoded.FRows[0][0];
    std::cout << TrFormat("key colour: %1$s,%2$s,%3$s (r,g,b)\n", int{key.Red}, int{key.Green},
                          int{key.Blue});
    if (SamePixel(key, PixelRed))
      std::cout << Tr("note: the key colour is pure red, so keying hides every root\n");
  }
  int status = kExitDecoded;
  if (dumpPath) {
    if (WritePpm(decoded, *dumpPath)) {
      std::cout << TrFormat("dump: %1$s\n", *dumpPath);
    } else {
      std::cerr << TrFormat("spritecheck: cannot write the file %1$s\n", *dumpPath);
      status = kExitUsage;
    }
  }
  bool rootsShown = false;
  try {
    CheckAsTheGameDoes(path, rootsShown);
    std::cout << Tr("game: starts\n");
  } catch (const std::exception& error) {
    if (!rootsShown)
      std::cout << Tr("roots: not counted\n");
    std::cout << TrFormat("game: refuses: %1$s\n", error.what());
  }
  return status;
}

} // namespace

int main(int argc, char** argv) {
  InitTranslation();
  std::optional<std::string> file;
  std::optional<std::string> dump;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dump" && i + 1 < argc) {
      dump = argv[++i];
    } else if (arg == "-h" || arg == "--help") {
      PrintUsage();
      return kExitDecoded;
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      PrintUsage();
      return kExitUsage;
    } else if (!file) {
      file = arg;
    } else {
      PrintUsage();
      return kExitUsage;
    }
  }
  if (!file) {
    PrintUsage();
    return kExitUsage;
  }
  const int status = Run(*file, dump);
  SceneFree();
  return status;
}
