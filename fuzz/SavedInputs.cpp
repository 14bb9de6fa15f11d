// One level deep only: the fuzzers write their finds flat into these folders.
#include "SavedInputs.h"

#include <algorithm>

std::vector<std::filesystem::path> SavedInputsIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> inputs;
  if (!std::filesystem::is_directory(folder))
    return inputs;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file())
      inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}
