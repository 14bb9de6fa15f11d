/*
 * Keeps the process's one backend in a function-local static, which SetBackend replaces or clears
 * and CurrentBackend hands out, raising ENotSupported while none is installed.
 */
#include "Backend.h"

#include "Errors.h"
#include "Translate.h"

namespace {

std::unique_ptr<TBackend>& InstalledBackend() {
  static std::unique_ptr<TBackend> backend;
  return backend;
}

} // namespace

void SetBackend(std::unique_ptr<TBackend> backend) {
  InstalledBackend() = std::move(backend);
}

TBackend& CurrentBackend() {
  auto& backend = InstalledBackend();
  if (!backend)
    throw ENotSupported(Tr("the window system is not initialised"));
  return *backend;
}
