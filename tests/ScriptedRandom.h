// A random source for tests that answers from a script and records what it was asked.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "RandomNumbers.h"

class TScriptedRandomSource : public TRandomSource {
public:
  // `values` are answered in order; once they run out, Next raises ENotSupported.
  explicit TScriptedRandomSource(std::deque<std::int32_t> values);
  // Records the seed.
  void Seed(std::uint32_t seed) override;
  // Raises ERangeError when the scripted value is not in 0 .. n-1.
  std::int32_t Next(std::int32_t n) override;

  std::deque<std::int32_t> Values;
  std::vector<std::int32_t> Ranges; // every n asked for, in order
  std::vector<std::uint32_t> Seeds;
};

// Installs a TScriptedRandomSource as the process-wide generator and returns it.
TScriptedRandomSource& InstallScriptedRandom(std::deque<std::int32_t> values);
