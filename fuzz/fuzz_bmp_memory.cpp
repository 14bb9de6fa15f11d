// libFuzzer harness: the input as a BMP file already in memory, through the reader alone.
#include "DecodeInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzDecodeInMemory(data, size, TSpriteFileKind::Bmp);
}
