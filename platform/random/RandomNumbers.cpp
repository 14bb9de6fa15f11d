#include "RandomNumbers.h"

#include <typeinfo>

#include "Errors.h"

namespace {

// The installed source when it is exactly the plain generator, so Random() can call it
// directly; null for any other source (a scripted one in tests), which goes through Next.
TPcgRandomSource* plainGenerator = nullptr;

std::unique_ptr<TRandomSource>& InstalledRandom() {
  static std::unique_ptr<TRandomSource> source = [] {
    auto plain = std::make_unique<TPcgRandomSource>();
    plainGenerator = plain.get();
    return plain;
  }();
  return source;
}

} // namespace

TPcgRandomSource::TPcgRandomSource(std::uint64_t seed) {
  Seed(static_cast<std::uint32_t>(seed));
}

void TPcgRandomSource::Seed(std::uint32_t seed) {
  state_ = 0;
  NextUint32();
  state_ += 0x853c49e6748fea9bULL + seed;
  NextUint32();
}

void SeedRandom(std::uint32_t seed) {
  InstalledRandom()->Seed(seed);
}

std::int32_t Random(std::int32_t n) {
  if (n < 1)
    RaiseRangeError();
  if (plainGenerator != nullptr)
    return plainGenerator->Bounded(n);
  return InstalledRandom()->Next(n);
}

void SetRandomSource(std::unique_ptr<TRandomSource> source) {
  std::unique_ptr<TRandomSource>& installed = InstalledRandom();
  plainGenerator = nullptr;
  installed = source ? std::move(source) : std::make_unique<TPcgRandomSource>();
  // Only the plain generator itself: a class derived from it may answer differently.
  const TRandomSource& current = *installed;
  if (typeid(current) == typeid(TPcgRandomSource))
    plainGenerator = static_cast<TPcgRandomSource*>(installed.get());
}
