#pragma once
// The page's read access to files: only the app cache directory and what lies below it (the
// sticker files the cache answers), never the stores beside it nor the web view's own disk cache.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace orvane::emoji_cache {

// The folder of the app cache directory where the web view keeps its own disk cache (the shell's web
// data for the default profile). Page script never reaches it: it holds other pages' responses.
inline constexpr std::string_view kWebViewCacheDirName = "webview";

// The most a page reads of one file in one call; larger files are refused, not cut.
inline constexpr std::size_t kMaxPageReadBytes = 64 * 1024 * 1024;

// Lexical scope test: `path` is absolute, has no "." or ".." segment, and is `app_cache_dir` or lies
// below it ("$APPCACHE" and "$APPCACHE/**"), but not in the web view's cache folder.
bool in_app_cache_scope(const std::filesystem::path& app_cache_dir, std::string_view path);

// The bytes of a file the page asked for. Refused unless the path is in scope both as written and
// once every symbolic link is resolved, and unless it names a regular file that is not one of the
// local stores' database files. The file opened is checked to be the one that was resolved, so a
// link swapped in meanwhile cannot redirect the read. A file larger than `max_bytes` is refused.
Result<std::string> read_app_cache_file(const std::filesystem::path& app_cache_dir, std::string_view path,
                                        std::size_t max_bytes = kMaxPageReadBytes);

}  // namespace orvane::emoji_cache
