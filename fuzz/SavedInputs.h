// The inputs saved for the fuzzers (fuzz/corpus/KIND, fuzz/crashes/KIND), as every replay of them
// walks them.
#pragma once

#include <filesystem>
#include <vector>

// The regular files directly in `folder`, in name order; none when the folder is missing, so a
// kind without any saved crash input still replays.
std::vector<std::filesystem::path> SavedInputsIn(const std::filesystem::path& folder);
