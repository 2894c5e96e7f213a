#pragma once
// The cache tree on disk: root and pack directories, lookups across packs, removal of an asset's
// files, the statistics walk and clearing.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace orvane::emoji_cache {

// Where the application keeps its cache and its data. Either may be unknown, with a cause.
struct AppDirs {
  Result<std::filesystem::path> cache_dir;
  Result<std::filesystem::path> data_dir;
};

// `<cache dir>/emoji` (or `<data dir>/emoji` when the cache directory is unknown), created.
Result<std::filesystem::path> emoji_cache_root(const AppDirs& dirs);

// The root joined with the pack name, created.
Result<std::filesystem::path> pack_dir(const AppDirs& dirs, std::optional<std::string_view> pack_id);

// The given pack first (when a pack id is given), then every directory under the root and every
// directory directly inside those, in listing order; the first asset file found wins.
Result<std::optional<std::filesystem::path>> find_asset_path(const AppDirs& dirs,
                                                             std::optional<std::string_view> pack_id,
                                                             std::string_view asset_id);

// Deletes the asset files and previews of `asset` in the pack directory, then its meta record.
Status remove_existing_asset_files(const std::filesystem::path& pack_dir, std::string_view asset);

struct EmojiDirStats {
  std::uint64_t total_bytes = 0;
  std::uint64_t asset_count = 0;
  std::set<std::string> pack_names;
};

// Sizes and counts every file below `dir` that is neither a meta record nor a preview. Links to
// directories are followed, but a link back to a directory already being walked is not entered
// again, so a cycle of links ends.
Result<EmojiDirStats> collect_stats_from_dir(const std::filesystem::path& dir);

// Removes the root with everything below it (links are removed, never followed) and creates it
// again, empty.
Status recreate_cache_root(const std::filesystem::path& root);

}  // namespace orvane::emoji_cache
