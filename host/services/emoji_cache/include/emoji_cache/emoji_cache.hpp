#pragma once
// The emoji and sticker file cache behind the four cache commands.
//
//   orvane::emoji_cache::EmojiCache cache({cache_dir, data_dir});
//   auto asset = cache.cache_asset({.pack_id = "p", .asset_id = "42", .remote_url = url});
//
// Every operation blocks (disk and network): call them from task bodies, never the main thread.
// Work that the cache hands to a blocking pool (removals, previews, writes, clearing) goes through
// the optional BlockingRunner; without one it runs on the calling thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/result.hpp"
#include "emoji_cache/meta.hpp"
#include "emoji_cache/store.hpp"

namespace orvane::emoji_cache {

// Process-wide event counters; they only feed the log lines.
extern std::atomic<std::uint64_t> EMOJI_CACHE_HIT_COUNT;
extern std::atomic<std::uint64_t> EMOJI_CACHE_MISS_COUNT;
extern std::atomic<std::uint64_t> EMOJI_CACHE_DOWNLOAD_COUNT;
extern std::atomic<std::uint64_t> EMOJI_CACHE_WRITE_COUNT;

// Stickers come from other users: a download may not reach loopback or private addresses (unless
// the build and `allow_loopback` both allow loopback), speaks http and https only and stops at
// `max_download_bytes`.
struct EmojiCacheOptions {
  std::chrono::milliseconds download_timeout{20000};
  long max_redirects = 10;
  std::size_t max_download_bytes = 16u * 1024u * 1024u;
  bool allow_loopback = true;  // narrowed by the build: release builds never reach loopback
};

using BlockingRunner = std::function<void(std::function<void()>)>;

struct CacheAssetRequest {
  std::optional<std::string> pack_id;
  std::string asset_id;
  std::string remote_url;
  std::optional<std::string> hash;
  std::optional<std::string> asset_type;
};

struct EmojiCacheResolvedAsset {
  std::filesystem::path file_path;
  std::optional<std::filesystem::path> preview_file_path;
};

struct EmojiCacheStats {
  std::filesystem::path root_dir;
  std::uint64_t total_bytes = 0;
  std::uint64_t asset_count = 0;
  std::uint64_t pack_count = 0;
};

// Whether a cached file with this meta record may be answered for a call with `hash` (trimmed)
// and `trimmed_url`: with a hash, hashes decide; without one, source URLs decide; an empty
// recorded value always matches.
bool is_cache_hit(const EmojiAssetMeta& meta, std::string_view hash, std::string_view trimmed_url);

// "[emoji-cache][<event>] <details>" at info level, formatted only when info is logged.
void log_cache_event(std::string_view event, std::string_view details);

class EmojiCache {
 public:
  explicit EmojiCache(AppDirs dirs, EmojiCacheOptions options = {}, BlockingRunner blocking = {});
  ~EmojiCache();
  EmojiCache(const EmojiCache&) = delete;
  EmojiCache& operator=(const EmojiCache&) = delete;

  Result<EmojiCacheResolvedAsset> cache_asset(const CacheAssetRequest& request);
  Result<std::optional<EmojiCacheResolvedAsset>> resolve_cached(const std::optional<std::string>& pack_id,
                                                                std::string_view asset_id);
  Result<EmojiCacheStats> stats();
  Result<EmojiCacheStats> clear();

  const AppDirs& dirs() const { return m_dirs; }

 private:
  struct Locks;
  AppDirs m_dirs;
  EmojiCacheOptions m_options;
  BlockingRunner m_blocking;
  std::unique_ptr<Locks> m_locks;
};

// JSON answers: {"filePath","previewFilePath"} and {"rootDir","totalBytes","assetCount","packCount"}.
nlohmann::json to_json(const EmojiCacheResolvedAsset& asset);
nlohmann::json to_json(const EmojiCacheStats& stats);

}  // namespace orvane::emoji_cache
