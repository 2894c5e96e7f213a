#pragma once
// Whole-file replacement that never leaves a half-written file under the final name.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace orvane::emoji_cache {

// Writes `bytes` to a new file in the target's directory and renames it over `target`. On failure
// the target keeps its old content (or stays absent) and the error is the system's description.
Result<void> write_file_replacing(const std::filesystem::path& target, std::string_view bytes);

// Reads a whole file. The error is the system's description.
Result<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace orvane::emoji_cache
