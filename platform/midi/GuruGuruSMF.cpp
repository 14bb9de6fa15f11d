// Our stand-in for the MIDI player library. The program plays nothing through it, so each entry
// point is inert by design: it does nothing and answers success.
#include "GuruGuruSMF.h"

namespace {

constexpr std::int32_t kNoError = 0;

} // namespace

extern "C" {

__attribute__((visibility("default"))) std::int32_t GGSSetDevice(std::int32_t /*device*/,
                                                                 std::int32_t /*flags*/) {
  return kNoError;
}

__attribute__((visibility("default"))) std::int32_t GGSStop() {
  return kNoError;
}

__attribute__((visibility("default"))) std::int32_t GGSFree() {
  return kNoError;
}
}
