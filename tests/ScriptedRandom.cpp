/*
 * Replays scripted answers to the random-number calls and records each seed and each range asked
 * for. The source is installed process-wide and the caller gets a reference back for inspection.
 */
#include "ScriptedRandom.h"

#include <memory>
#include <string>

#include "Errors.h"

TScriptedRandomSource::TScriptedRandomSource(std::deque<std::int32_t> values)
    : Values(std::move(values)) {}

void TScriptedRandomSource::Seed(std::uint32_t seed) {
  Seeds.push_back(seed);
}

std::int32_t TScriptedRandomSource::Next(std::int32_t n) {
  // The range is recorded before any check, so a call that throws still shows up in Ranges.
  Ranges.push_back(n);
  if (Values.empty())
    throw ENotSupported("scripted random source: no value left for Random(" + std::to_string(n) +
                        ")");
  const std::int32_t value = Values.front();
  Values.pop_front();
  // The value is consumed from the script even when it is out of range.
  if (value < 0 || value >= n)
    RaiseRangeError();
  return value;
}

// Ownership passes to SetRandomSource, so the returned reference is good only while this source
// stays installed.
TScriptedRandomSource& InstallScriptedRandom(std::deque<std::int32_t> values) {
  auto source = std::make_unique<TScriptedRandomSource>(std::move(values));
  TScriptedRandomSource& reference = *source;
  SetRandomSource(std::move(source));
  return reference;
}
