#include "SystemServices.h"

#include <typeinfo>

#include "Backend.h"
#include "Errors.h"

namespace {

std::unique_ptr<Backend>& InstalledBackend() {
  static std::unique_ptr<Backend> backend;
  return backend;
}

// The installed source when it is exactly the plain generator, so Random() can call it
// directly; null for any other source (a scripted one in tests), which goes through Next.
PcgRandomSource* PlainGenerator = nullptr;

std::unique_ptr<RandomSource>& InstalledRandom() {
  static std::unique_ptr<RandomSource> source = [] {
    auto plain = std::make_unique<PcgRandomSource>();
    PlainGenerator = plain.get();
    return plain;
  }();
  return source;
}

} // namespace

void SetBackend(std::unique_ptr<Backend> backend) {
  InstalledBackend() = std::move(backend);
}

Backend& CurrentBackend() {
  auto& backend = InstalledBackend();
  if (!backend)
    throw ENotSupported("ウィンドウ システムが初期化されていません");
  return *backend;
}

bool HasBackend() {
  return InstalledBackend() != nullptr;
}

std::uint32_t timeGetTime() {
  return CurrentBackend().ClockMilliseconds();
}

void MessageBeep(std::uint32_t) {
  CurrentBackend().Beep();
}

PcgRandomSource::PcgRandomSource(std::uint64_t seed) {
  Seed(static_cast<std::uint32_t>(seed));
}

void PcgRandomSource::Seed(std::uint32_t seed) {
  state_ = 0;
  NextUint32();
  state_ += 0x853c49e6748fea9bULL + seed;
  NextUint32();
}

void Randomize() {
  InstalledRandom()->Seed(CurrentBackend().TimeOfDayMilliseconds());
}

std::int32_t Random(std::int32_t n) {
  if (n < 1)
    RaiseRangeError();
  if (PlainGenerator != nullptr)
    return PlainGenerator->Bounded(n);
  return InstalledRandom()->Next(n);
}

void SetRandomSource(std::unique_ptr<RandomSource> source) {
  std::unique_ptr<RandomSource>& installed = InstalledRandom();
  PlainGenerator = nullptr;
  installed = source ? std::move(source) : std::make_unique<PcgRandomSource>();
  // Only the plain generator itself: a class derived from it may answer differently.
  const RandomSource& current = *installed;
  if (typeid(current) == typeid(PcgRandomSource))
    PlainGenerator = static_cast<PcgRandomSource*>(installed.get());
}

RandomSource& CurrentRandomSource() {
  return *InstalledRandom();
}
