#pragma once
// The page's read access to files: only the app cache directory and what lies below it (the
// sticker files the cache answers), never the stores beside it.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace orvane::emoji_cache {

// Lexical scope test: `path` is absolute, has no "." or ".." segment, and is `app_cache_dir` or lies
// below it ("$APPCACHE" and "$APPCACHE/**").
bool in_app_cache_scope(const std::filesystem::path& app_cache_dir, std::string_view path);

// The bytes of a file the page asked for. Refused unless the path is in scope both as written and
// once every symbolic link is resolved, and unless it names a regular file that is not one of the
// local stores' database files. The file opened is checked to be the one that was resolved, so a
// link swapped in meanwhile cannot redirect the read.
Result<std::string> read_app_cache_file(const std::filesystem::path& app_cache_dir, std::string_view path);

}  // namespace orvane::emoji_cache
