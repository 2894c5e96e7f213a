#pragma once
// Atomic replacement of the installed program: the new bytes go to a temporary file in the same
// directory, are flushed to disk with the old file's permission bits, and are renamed over it, so
// the installed program is at every moment either wholly old or wholly new.

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace orvane::updater {

Status replace_file_atomically(const std::filesystem::path& target, std::string_view contents);

}  // namespace orvane::updater
