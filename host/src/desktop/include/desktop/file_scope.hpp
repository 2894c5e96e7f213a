#pragma once
// The page's file access: the app cache directory and everything below it (but for the web view's own
// disk cache), plus, per window, the
// exact files that the open or save dialog has just returned to that window. A file the user picked
// is the user's decision; nothing else of the disk is reachable, and a grant never spreads to the
// file's directory or its neighbours.

#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "emoji_cache/fs_scope.hpp"

namespace orvane::desktop {

// Reads of page-reachable files stop here, for the cache scope and dialog-granted files alike; the
// answer travels as Base64 text.
inline constexpr std::size_t kMaxPageFileBytes = emoji_cache::kMaxPageReadBytes;

class FileScope {
 public:
  explicit FileScope(std::filesystem::path app_cache_dir, std::size_t max_grants_per_window = 64);

  // Adds the file `path` to `window`'s scope. Only absolute paths without "." or ".." segments are
  // taken; the oldest grant of the window goes when it holds too many.
  void grant(std::string_view window, std::string_view path);
  bool granted(std::string_view window, std::string_view path) const;
  // Takes one file back out of `window`'s scope (its transfer ended).
  void revoke(std::string_view window, std::string_view path);
  // Forgets a window's grants (the window went away).
  void forget(std::string_view window);

  // Lexical test: inside the cache scope as written, or granted to the window.
  bool allows(std::string_view window, std::string_view path) const;

  Result<std::string> read(std::string_view window, std::string_view path) const;
  Status write(std::string_view window, std::string_view path, std::string_view bytes) const;
  Result<bool> exists(std::string_view window, std::string_view path) const;

  const std::filesystem::path& app_cache_dir() const { return m_cache; }

 private:
  std::filesystem::path m_cache;
  std::size_t m_max_grants;
  mutable std::mutex m_mutex;
  // Per window: grants in the order they were made (for dropping the oldest) and as a set.
  std::map<std::string, std::pair<std::vector<std::string>, std::set<std::string>>, std::less<>> m_grants;
};

// True for an absolute path without "." or ".." segments, empty segments or NUL.
bool is_plain_absolute_path(std::string_view path);

}  // namespace orvane::desktop
