// The process-wide random generator. It needs no window system, so code that only draws (the
// scene and its tools) links it without the rest of the platform.
#pragma once

#include <cstdint>
#include <memory>

// Source of uniformly distributed numbers for Random().
class TRandomSource {
public:
  virtual ~TRandomSource() = default;
  // Seeds the source.
  virtual void Seed(std::uint32_t seed) = 0;
  // A uniformly distributed integer in 0 .. n-1, for n >= 1.
  virtual std::int32_t Next(std::int32_t n) = 0;
};

// The default generator: a 64-bit permuted congruential generator with unbiased bounding.
// Random() calls it directly, without a virtual call, while it is the installed source.
class TPcgRandomSource : public TRandomSource {
public:
  explicit TPcgRandomSource(std::uint64_t seed = 0);
  void Seed(std::uint32_t seed) override;
  std::int32_t Next(std::int32_t n) override { return Bounded(n); }
  // The next raw 32-bit output.
  std::uint32_t NextUint32() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }
  // What Next answers, for n >= 1, as a plain call.
  std::int32_t Bounded(std::int32_t n) {
    // Lemire's multiply-and-reject: exact uniformity without a division per draw.
    const auto range = static_cast<std::uint32_t>(n);
    std::uint64_t product = std::uint64_t{NextUint32()} * range;
    auto low = static_cast<std::uint32_t>(product);
    if (low < range) {
      const std::uint32_t threshold = (0u - range) % range;
      while (low < threshold) {
        product = std::uint64_t{NextUint32()} * range;
        low = static_cast<std::uint32_t>(product);
      }
    }
    return static_cast<std::int32_t>(product >> 32);
  }

private:
  std::uint64_t state_ = 0;
};

// Seeds the process-wide generator.
void SeedRandom(std::uint32_t seed);
// A uniformly distributed integer in 0 .. n-1; raises ERangeError for n < 1.
std::int32_t Random(std::int32_t n);
// Replaces the process-wide generator (tests install a scripted one); null restores the default.
void SetRandomSource(std::unique_ptr<TRandomSource> source);
