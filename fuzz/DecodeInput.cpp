/*
 * Decodes one fuzz input in memory with the BMP or JPEG reader and aborts whenever the result
 * breaks the readers' contract. FuzzDecodeInMemory passes a fixed file name to the reader and
 * hands any decoded picture to CheckPicture, which checks its size, format and byte count. A
 * platform error is accepted only if its text contains that name. Fail is the single abort path.
 */
#include "DecodeInput.h"

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "Errors.h"
#include "ImageFiles.h"

namespace {

// Flushes stderr before aborting so the reason is written out before the process dies.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

void CheckPicture(const TDecodedPicture& picture, TSpriteFileKind kind) {
  if (picture.Width <= 0 || picture.Height <= 0)
    Fail("decoded a picture of " + std::to_string(picture.Width) + " x " +
         std::to_string(picture.Height));
  // The BMP reader always widens to 24 bits; only JPEG keeps grey as one byte per pixel.
  const bool grey = picture.Format == TPixelFormat::pf8bit;
  if (grey && kind == TSpriteFileKind::Bmp)
    Fail("the BMP reader returned an 8-bit picture");
  if (!grey && picture.Format != TPixelFormat::pf24bit)
    Fail("decoded a picture in neither 8 nor 24 bits");
  // Example: a 3 x 2 grey picture needs 6 bytes and a 24-bit one needs 18; the product is formed
  // in size_t rather than int.
  const std::size_t expected = static_cast<std::size_t>(picture.Width) *
                               static_cast<std::size_t>(picture.Height) * (grey ? 1 : 3);
  if (picture.Pixels.size() != expected)
    Fail("decoded " + std::to_string(picture.Pixels.size()) + " bytes for " +
         std::to_string(picture.Width) + " x " + std::to_string(picture.Height) + ", expected " +
         std::to_string(expected));
}

} // namespace

int FuzzDecodeInMemory(const std::uint8_t* data, std::size_t size, TSpriteFileKind kind) {
  // Distinct from anything a reader could say on its own, so finding it proves it was passed on.
  const std::string name =
      kind == TSpriteFileKind::Jpeg ? "dat/fuzz-input.jpg" : "dat/fuzz-input.bmp";
  const std::span<const std::uint8_t> bytes(data, size);
  try {
    const TDecodedPicture picture =
        kind == TSpriteFileKind::Jpeg ? DecodeJpeg(bytes, name) : DecodeBmp(bytes, name);
    CheckPicture(picture, kind);
  } catch (const EPlatformError& error) {
    if (std::string(error.what()).find(name) == std::string::npos)
      Fail(std::string("refusal without the file name: ") + error.what());
  }
  // Always returns 0, because findings abort instead of being reported through the return value.
  return 0;
}
