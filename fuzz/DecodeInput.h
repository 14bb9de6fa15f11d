// Shared body of the in-memory harnesses: one reader, no file and no scene.
#pragma once

#include <cstddef>
#include <cstdint>

// Only for its picture kinds; the in-memory harnesses do not link the sprite path.
#include "SpriteEntry.h"

// Decodes the input with the reader for `kind` (DecodeBmp or DecodeJpeg) under a fixed file name.
// A platform error whose text names that file is the expected answer to bad input, and a decoded
// picture must hold exactly its declared pixels. Anything else aborts with the reason on stderr:
// a refusal that does not name the file, a picture of the wrong size, or an exception that is
// not a platform error (it escapes to libFuzzer).
int FuzzDecodeInMemory(const std::uint8_t* data, std::size_t size, TSpriteFileKind kind);
