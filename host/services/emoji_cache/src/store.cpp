/*
 * Lays out the emoji cache on disk and answers questions about it: where the root and each pack
 * live, which file holds an asset, how much is stored, and how to clear it. Lookups and pack paths
 * go through the root resolver, which creates directories as it goes, so even a search can leave
 * new empty ones. The statistics walk is recursive and carries a stack of open directories to stop
 * link cycles.
 */
#include "emoji_cache/store.hpp"

#include <sys/stat.h>

#include <system_error>
#include <utility>
#include <vector>

#include "emoji_cache/naming.hpp"
#include "core/text.hpp"

namespace orvane::emoji_cache {
namespace fs = std::filesystem;

// The data directory is consulted only when there is no cache directory, so the error reported is
// the data directory's. With a cache directory of /c the result is /c/emoji, created if needed.
Result<fs::path> emoji_cache_root(const AppDirs& dirs) {
  fs::path base;
  if (dirs.cache_dir) {
    base = *dirs.cache_dir;
  } else if (dirs.data_dir) {
    base = *dirs.data_dir;
  } else {
    return make_error("resolve emoji cache dir failed: " + dirs.data_dir.error());
  }
  fs::path root = base / "emoji";
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) return make_error("create emoji cache dir failed: " + ec.message());
  return root;
}

Result<fs::path> pack_dir(const AppDirs& dirs, std::optional<std::string_view> pack_id) {
  auto root = emoji_cache_root(dirs);
  if (!root) return root;
  fs::path dir = *root / pack_name(pack_id);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return make_error("create pack emoji cache dir failed: " + ec.message());
  return dir;
}

namespace {

// Directories directly inside `dir`, links followed, in listing order; none when unlistable.
std::vector<fs::path> subdirectories(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return out;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code type_ec;
    if (it->is_directory(type_ec)) out.push_back(it->path());
  }
  return out;
}

}  // namespace

// The given pack is tried first. On a miss, or without a pack, every directory one and two levels
// below the root is searched, and the first hit in listing order wins. Files lying directly in the
// root are not looked at. Finding nothing is a success with an empty optional, and errors come
// only from resolving or creating directories.
Result<std::optional<fs::path>> find_asset_path(const AppDirs& dirs, std::optional<std::string_view> pack_id,
                                                std::string_view asset_id) {
  using Found = std::optional<fs::path>;
  const std::string asset = asset_name(asset_id);
  if (pack_id) {
    auto dir = pack_dir(dirs, pack_id);
    if (!dir) return make_error(dir.error());
    if (auto found = find_asset_in_dir(*dir, asset)) return Found{*found};
  }
  auto root = emoji_cache_root(dirs);
  if (!root) return make_error(root.error());
  for (const fs::path& pack : subdirectories(*root)) {
    if (auto found = find_asset_in_dir(pack, asset)) return Found{*found};
    for (const fs::path& inner : subdirectories(pack)) {
      if (auto found = find_asset_in_dir(inner, asset)) return Found{*found};
    }
  }
  return Found{};
}

// Clears an asset's files, previews and meta file. A failed removal stops at once, so files
// earlier in the list are already gone when the error returns.
Status remove_existing_asset_files(const fs::path& pack_dir, std::string_view asset) {
  // Paths are gathered first and removed after the iterator is closed, because changing a
  // directory while listing it may make entries be skipped.
  std::vector<fs::path> doomed;
  {
    std::error_code ec;
    fs::directory_iterator it(pack_dir, ec);
    if (ec) return {};
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
      if (ec) break;
      const fs::path& entry = it->path();
      if (!is_asset_file(entry, asset) && !is_preview_file(entry, asset)) continue;
      std::error_code status_ec;
      if (fs::is_regular_file(fs::status(entry, status_ec))) doomed.push_back(entry);
    }
  }
  for (const fs::path& file : doomed) {
    std::error_code ec;
    fs::remove(file, ec);  // a missing file answers false without an error
    if (ec) return make_error("remove old emoji cache file failed: " + ec.message());
  }
  std::error_code ec;
  fs::remove(pack_dir / meta_file_name(asset), ec);
  if (ec) return make_error("remove old emoji cache meta failed: " + ec.message());
  return {};
}

namespace {

// Device and inode together identify a directory whatever path led to it, so a link and its target
// compare equal.
struct DirId {
  dev_t dev;
  ino_t ino;
  bool operator==(const DirId&) const = default;
};

// Keeps meta files and previews out of the totals, bytes included: "a.png" counts, "a.preview.png"
// does not.
bool counted_file_name(const std::string& name) {
  if (!text::is_valid_utf8(name)) return false;
  if (is_meta_file_name(name)) return false;
  return name.find(".preview.") == std::string::npos;
}

// Adds the content of `dir` to `stats`. `open_dirs` holds the directories from the start down to
// the current one, not all that were visited, so a directory linked from two separate places is
// counted twice while a cycle is cut. Each call that pushes an entry must pop it on every way out.
Status walk(const fs::path& dir, EmojiDirStats& stats, std::vector<DirId>& open_dirs) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) {
    // A directory that is missing, or vanished since its parent was listed, counts as empty.
    if (ec == std::errc::no_such_file_or_directory) return {};
    return make_error("read emoji cache dir failed: " + ec.message());
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    const DirId id{st.st_dev, st.st_ino};
    for (const DirId& open : open_dirs) {
      if (open == id) return {};  // a link back into the walk: its content is counted already
    }
    open_dirs.push_back(id);
  } else {
    // A placeholder that keeps the push and pop balanced when the directory can't be identified.
    open_dirs.push_back(DirId{0, 0});
  }

  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::directory_entry& entry = *it;
    std::error_code type_ec;
    if (entry.is_directory(type_ec)) {
      // Separate counters show whether this subtree holds any asset, since only then does its name
      // join the pack names. If p holds only q, and q holds one asset, both p and q are listed.
      EmojiDirStats nested;
      if (auto walked = walk(entry.path(), nested, open_dirs); !walked) {
        open_dirs.pop_back();
        return walked;
      }
      stats.total_bytes += nested.total_bytes;
      stats.asset_count += nested.asset_count;
      if (nested.asset_count > 0) stats.pack_names.insert(text::path_text(entry.path().filename()));
      stats.pack_names.merge(nested.pack_names);
      continue;
    }
    if (!counted_file_name(entry.path().filename().native())) continue;
    // The size is that of the entry itself, so a link to a file adds the link's own size and not
    // its target's.
    struct stat own {};
    if (::lstat(entry.path().c_str(), &own) != 0) continue;
    stats.total_bytes += static_cast<std::uint64_t>(own.st_size);
    stats.asset_count += 1;
  }
  open_dirs.pop_back();
  return {};
}

}  // namespace

Result<EmojiDirStats> collect_stats_from_dir(const fs::path& dir) {
  EmojiDirStats stats;
  std::vector<DirId> open_dirs;
  if (auto walked = walk(dir, stats, open_dirs); !walked) return make_error(walked.error());
  return stats;
}

// Deletes everything below `root` and leaves an empty directory. If removal fails partway, the
// root is not recreated and the remaining files stay.
Status recreate_cache_root(const fs::path& root) {
  std::error_code ec;
  fs::remove_all(root, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return make_error("clear emoji cache failed: " + ec.message());
  ec.clear();
  fs::create_directories(root, ec);
  if (ec) return make_error("recreate emoji cache dir failed: " + ec.message());
  return {};
}

}  // namespace orvane::emoji_cache
