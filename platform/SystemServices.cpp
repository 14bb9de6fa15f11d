/*
 * Holds the process-wide backend and random generator in function-local statics, each made on
 * first use, and sends the clock, the beep and Random() through them. Any call that needs the
 * backend throws ENotSupported until SetBackend installs one. The generator starts as a
 * TPcgRandomSource with seed 0.
 */
#include "SystemServices.h"

#include "Backend.h"
#include "Errors.h"

namespace {

std::unique_ptr<TBackend>& InstalledBackend() {
  static std::unique_ptr<TBackend> backend;
  return backend;
}

std::unique_ptr<TRandomSource>& InstalledRandom() {
  static std::unique_ptr<TRandomSource> source = std::make_unique<TPcgRandomSource>();
  return source;
}

} // namespace

void SetBackend(std::unique_ptr<TBackend> backend) {
  InstalledBackend() = std::move(backend);
}

TBackend& CurrentBackend() {
  auto& backend = InstalledBackend();
  if (!backend)
    throw ENotSupported("ウィンドウ システムが初期化されていません");
  return *backend;
}

std::uint32_t timeGetTime() {
  return CurrentBackend().ClockMilliseconds();
}

void MessageBeep(std::uint32_t) {
  CurrentBackend().Beep();
}

TPcgRandomSource::TPcgRandomSource(std::uint64_t seed) {
  // Only the low 32 bits of the seed are kept.
  Seed(static_cast<std::uint32_t>(seed));
}

void TPcgRandomSource::Seed(std::uint32_t seed) {
  state_ = 0;
  NextUint32();
  state_ += 0x853c49e6748fea9bULL + seed;
  NextUint32();
}

std::uint32_t TPcgRandomSource::NextUint32() {
  const std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  // The output is taken from the state before the step. The & 31 keeps the left shift below 32
  // when rot is 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

std::int32_t TPcgRandomSource::Next(std::int32_t n) {
  // Lemire's multiply-and-reject: exact uniformity without a division per draw.
  const auto range = static_cast<std::uint32_t>(n);
  std::uint64_t product = std::uint64_t{NextUint32()} * range;
  auto low = static_cast<std::uint32_t>(product);
  if (low < range) {
    // threshold is 2^32 mod range, and it can only matter when low is below range. For n = 3 the
    // threshold is 1, so a draw is repeated only when low is 0.
    const std::uint32_t threshold = (0u - range) % range;
    while (low < threshold) {
      product = std::uint64_t{NextUint32()} * range;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<std::int32_t>(product >> 32);
}

void Randomize() {
  InstalledRandom()->Seed(CurrentBackend().TimeOfDayMilliseconds());
}

std::int32_t Random(std::int32_t n) {
  if (n < 1)
    RaiseRangeError();
  return InstalledRandom()->Next(n);
}

void SetRandomSource(std::unique_ptr<TRandomSource> source) {
  InstalledRandom() = source ? std::move(source) : std::make_unique<TPcgRandomSource>();
}
