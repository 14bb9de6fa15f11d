// Our stand-in for the MIDI player library. The program plays nothing through it, so each entry
// point is inert by design: it does nothing and answers success.
#include "GuruGuruSMF.h"

namespace {

constexpr std::int32_t kNoError = 0;

} // namespace

// Exported by name: a DLL's table of exports on Windows, the default visibility elsewhere.
#ifdef _WIN32
#define GGS_EXPORT __declspec(dllexport)
#else
#define GGS_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

GGS_EXPORT std::int32_t GGSSetDevice(std::int32_t /*device*/, std::int32_t /*flags*/) {
  return kNoError;
}

GGS_EXPORT std::int32_t GGSStop() {
  return kNoError;
}

GGS_EXPORT std::int32_t GGSFree() {
  return kNoError;
}
}
