/*
 * Answers requests for emoji assets from pack directories on disk and downloads what is missing.
 * `cache_asset` takes the asset's lock, looks in the pack directory and, on a miss, fetches the
 * file, makes its preview and writes the asset with its meta record; `resolve_cached` searches the
 * packs and never downloads. Previews, removals and writes go through `run_blocking`, which hands
 * them to the configured runner and waits. The hit, miss, download and write totals are shared by
 * all instances in the process.
 */
#include "emoji_cache/emoji_cache.hpp"

#include <spdlog/spdlog.h>

#include <future>
#include <mutex>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "emoji_cache/naming.hpp"
#include "emoji_cache/preview.hpp"
#include "core/text.hpp"
#include "net/fetch.hpp"

namespace orvane::emoji_cache {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Totals since the process started. They feed the log lines below, and `clear` leaves them as they
// are.
std::atomic<std::uint64_t> EMOJI_CACHE_HIT_COUNT{0};
std::atomic<std::uint64_t> EMOJI_CACHE_MISS_COUNT{0};
std::atomic<std::uint64_t> EMOJI_CACHE_DOWNLOAD_COUNT{0};
std::atomic<std::uint64_t> EMOJI_CACHE_WRITE_COUNT{0};

namespace {

long long elapsed_ms(Clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// `fetch_add` returns the value before the addition, so the extra 1 gives this caller its own new
// total: the first call gets 1, and two calls at once get different numbers.
std::uint64_t bump(std::atomic<std::uint64_t>& counter) { return counter.fetch_add(1) + 1; }

// Runs `job` through the blocking runner and waits for it. A job that throws, or that the runner
// drops (a pool that is shutting down), answers "<spawn_prefix>: <cause>".
template <class T, class Job>
Result<T> run_blocking(const BlockingRunner& runner, std::string_view spawn_prefix, Job job) {
  auto spawn_error = [&](const char* cause) { return make_error(std::string(spawn_prefix) + ": " + cause); };
  // Without a runner the job runs on the calling thread, and an exception gets the same prefix as
  // one from a pool.
  if (!runner) {
    try {
      return job();
    } catch (const std::exception& e) {
      return spawn_error(e.what());
    }
  }
  auto promise = std::make_shared<std::promise<Result<T>>>();
  // The future has to be taken before the promise is moved into the job below.
  auto future = promise->get_future();
  try {
    // Only the job holds the promise: a runner that drops the job breaks it, and the wait ends.
    runner([promise = std::move(promise), job = std::move(job)]() mutable {
      try {
        promise->set_value(job());
      } catch (...) {
        // The exception travels to the waiting thread, where `future.get()` throws it again.
        promise->set_exception(std::current_exception());
      }
    });
  } catch (const std::exception& e) {
    return spawn_error(e.what());
  }
  try {
    return future.get();
  } catch (const std::exception& e) {
    return spawn_error(e.what());
  }
}

// The first Content-Type value, or "" when it is absent or holds bytes outside tab and 0x20-0x7E.
std::string content_type_of(const net::FetchResponse& response) {
  auto value = response.header("content-type");
  if (!value) return {};
  // One byte out of range discards the whole value: "image/png" followed by 0xE9 gives "", and the
  // extension is then chosen without a content type.
  for (char c : *value) {
    const auto b = static_cast<unsigned char>(c);
    if (b != '\t' && (b < 0x20 || b > 0x7E)) return {};
  }
  return *value;
}

}  // namespace

// One download per (pack directory, asset name) at a time: a second call for the same asset waits
// for the first and then usually finds its result in the cache.
struct EmojiCache::Locks {
  // `mutex` is the lock for one key. `users` counts the holder and all waiters, and is read and
  // changed only under `guard`.
  struct Slot {
    std::mutex mutex;
    int users = 0;
  };
  // Protects the map and the user counts. It is held briefly and never while waiting for a slot's
  // mutex.
  std::mutex guard;
  std::unordered_map<std::string, std::shared_ptr<Slot>> slots;

  class Held {
   public:
    Held(Locks& locks, std::string key) : m_locks(locks), m_key(std::move(key)) {
      {
        // The count goes up before the wait begins, so a slot with callers still queued cannot be
        // erased and a later call for the same key joins the same mutex.
        std::lock_guard lock(m_locks.guard);
        auto& slot = m_locks.slots[m_key];
        if (!slot) slot = std::make_shared<Slot>();
        ++slot->users;
        m_slot = slot;
      }
      // Locked after `guard` is released; otherwise one slow download would block calls for every
      // other asset.
      m_slot->mutex.lock();
    }
    ~Held() {
      m_slot->mutex.unlock();
      // The last user erases the slot, which keeps the map from growing with each asset seen. With
      // two callers `users` is 2: the first to leave makes it 1 and the slot stays, the second
      // makes it 0 and it goes. `m_slot` keeps the slot alive past the erase.
      std::lock_guard lock(m_locks.guard);
      if (--m_slot->users == 0) m_locks.slots.erase(m_key);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

   private:
    Locks& m_locks;
    std::string m_key;
    std::shared_ptr<Slot> m_slot;
  };
};

// A requested hash decides alone and the URL is not compared: stored "a1" against requested "b2"
// is a miss, even for the same URL. Without a requested hash the source URL decides. A record that
// lacks the value being compared counts as a hit, so an asset with a blank record is kept.
bool is_cache_hit(const EmojiAssetMeta& meta, std::string_view hash, std::string_view trimmed_url) {
  if (!hash.empty()) return meta.hash.empty() || meta.hash == hash;
  return text::trim(meta.source_url).empty() || meta.source_url == trimmed_url;
}

void log_cache_event(std::string_view event, std::string_view details) {
  // spdlog returns null when the default logger has been removed; the event is then dropped.
  auto* logger = spdlog::default_logger_raw();
  if (logger == nullptr || !logger->should_log(spdlog::level::info)) return;
  logger->info("[emoji-cache][{}] {}", event, details);
}

EmojiCache::EmojiCache(AppDirs dirs, EmojiCacheOptions options, BlockingRunner blocking)
    : m_dirs(std::move(dirs)),
      m_options(options),
      m_blocking(std::move(blocking)),
      m_locks(std::make_unique<Locks>()) {}

// Defined here because `Locks` is complete only in this file, and the `unique_ptr` needs the
// complete type to delete it.
EmojiCache::~EmojiCache() = default;

// Input is checked before anything touches the disk. From the lookup to the final write the
// asset's lock is held, so a second call for the same asset in this cache sees either nothing or
// the finished files. Each failing step returns at once with its own message.
Result<EmojiCacheResolvedAsset> EmojiCache::cache_asset(const CacheAssetRequest& request) {
  const auto started = Clock::now();
  const std::string url(text::trim(request.remote_url));
  if (url.empty()) return make_error("remote_url is required");
  const std::string asset = asset_name(request.asset_id);
  auto dir_result = pack_dir(m_dirs, request.pack_id);
  if (!dir_result) return make_error(dir_result.error());
  const fs::path dir = *dir_result;
  const std::string hash(text::trim(request.hash.value_or("")));
  const std::string log_asset_id(text::trim(request.asset_id));
  const std::string log_pack_id = request.pack_id.value_or("");

  // Asset names hold only letters, digits, "-", "." and "_", so the last line break in the key
  // always separates directory from name and two different pairs cannot share a key.
  Locks::Held held(*m_locks, dir.native() + '\n' + asset);

  if (auto found = find_asset_in_dir(dir, asset)) {
    // A missing or unreadable record becomes a blank one, which `is_cache_hit` accepts: the file
    // is served and not downloaded again.
    const EmojiAssetMeta meta = read_asset_meta(dir, asset).value_or(EmojiAssetMeta{});
    if (is_cache_hit(meta, hash, url)) {
      auto preview = run_blocking<std::optional<fs::path>>(
          m_blocking, "spawn emoji preview resolve failed",
          [dir, asset, file = *found] { return ensure_preview_asset_from_path(dir, asset, file); });
      if (!preview) return make_error(preview.error());
      const auto hits = bump(EMOJI_CACHE_HIT_COUNT);
      log_cache_event("cache-hit", fmt::format("assetId={} packId={} elapsed={}ms totalHits={} path={}", log_asset_id,
                                               log_pack_id, elapsed_ms(started), hits, text::path_text(*found)));
      return EmojiCacheResolvedAsset{*found, *preview};
    }
    // The outdated files go before the download starts, so if the download fails the pack holds no
    // copy of this asset.
    auto removed = run_blocking<void>(m_blocking, "spawn emoji cache cleanup failed",
                                      [dir, asset] { return remove_existing_asset_files(dir, asset); });
    if (!removed) return make_error(removed.error());
  }

  net::FetchRequest fetch_request;
  fetch_request.url = url;
  fetch_request.response_timeout = m_options.download_timeout;
  fetch_request.body_timeout = m_options.download_timeout;
  fetch_request.max_redirects = m_options.max_redirects;
  fetch_request.max_body_bytes = m_options.max_download_bytes;
  fetch_request.on_body_limit = net::BodyLimit::Fail;
  // Loopback addresses need both the option and a build that permits them.
  fetch_request.allow_loopback = m_options.allow_loopback && net::loopback_allowed_by_build();
  const auto download_started = Clock::now();
  net::FetchResult fetched = net::fetch(fetch_request);
  if (!fetched) {
    const auto& error = fetched.error();
    if (error.kind == net::FetchErrorKind::ClientSetup) {
      return make_error("build emoji download client failed: " + error.message);
    }
    return make_error("download emoji asset failed: " + error.message);
  }
  if (!fetched->success()) {
    return make_error("download emoji asset failed with status " + net::status_text(fetched->status));
  }
  // Only the body is moved out; `fetched` still supplies the headers for the content type below.
  const std::string bytes = std::move(fetched->body);
  const auto downloads = bump(EMOJI_CACHE_DOWNLOAD_COUNT);
  log_cache_event("download", fmt::format("assetId={} packId={} bytes={} downloadElapsed={}ms totalDownloads={} url={}",
                                          log_asset_id, log_pack_id, bytes.size(), elapsed_ms(download_started),
                                          downloads, url));

  const std::string extension = choose_extension(url, content_type_of(fetched.value()), request.asset_type.value_or(""));
  const std::string file_name = asset + "." + extension;
  const fs::path asset_path = dir / file_name;

  // Needed even when the lookup found no asset, since a preview or record may remain without one.
  // If the new bytes cannot be decoded, no new preview replaces the old one, and later calls would
  // return it.
  auto removed = run_blocking<void>(m_blocking, "spawn emoji cache cleanup failed",
                                    [dir, asset] { return remove_existing_asset_files(dir, asset); });
  if (!removed) return make_error(removed.error());

  const auto write_started = Clock::now();
  // This job and the write below capture locals by reference, which works because `run_blocking`
  // waits for the job's outcome before it returns.
  auto preview = run_blocking<std::optional<fs::path>>(m_blocking, "spawn emoji preview generation failed",
                                                       [&] { return generate_preview_asset(dir, asset, bytes); });
  if (!preview) return make_error(preview.error());

  // The preview comes first because the record names it. Bytes that are not a readable image are
  // no error: the name stays empty and the asset is still written.
  const EmojiAssetMeta meta{hash, url, file_name, *preview ? preview_file_name(asset) : std::string()};
  auto written = run_blocking<void>(m_blocking, "spawn emoji cache write failed", [&] {
    return write_asset_and_meta(asset_path, bytes, dir, asset, meta);
  });
  if (!written) return make_error(written.error());

  const auto writes = bump(EMOJI_CACHE_WRITE_COUNT);
  log_cache_event("write", fmt::format("assetId={} packId={} writeElapsed={}ms totalWrites={} totalElapsed={}ms path={}",
                                       log_asset_id, log_pack_id, elapsed_ms(write_started), writes,
                                       elapsed_ms(started), text::path_text(asset_path)));
  return EmojiCacheResolvedAsset{asset_path, *preview};
}

// Takes any file found for the asset, without comparing hash or URL and without taking the asset's
// lock. A miss is an empty optional inside a successful result.
Result<std::optional<EmojiCacheResolvedAsset>> EmojiCache::resolve_cached(const std::optional<std::string>& pack_id,
                                                                          std::string_view asset_id) {
  using Answer = std::optional<EmojiCacheResolvedAsset>;
  const auto started = Clock::now();
  const std::string log_asset_id(text::trim(asset_id));
  const std::string log_pack_id = pack_id.value_or("");
  std::optional<std::string_view> pack;
  if (pack_id) pack = *pack_id;
  auto found = find_asset_path(m_dirs, pack, asset_id);
  if (!found) return make_error(found.error());
  if (!*found) {
    const auto misses = bump(EMOJI_CACHE_MISS_COUNT);
    log_cache_event("resolve-miss", fmt::format("assetId={} packId={} elapsed={}ms totalMisses={}", log_asset_id,
                                                log_pack_id, elapsed_ms(started), misses));
    return Answer{};
  }
  const fs::path file = **found;
  // The search may end in a different pack from the one asked for, so the preview is looked up and
  // made beside the file that was found.
  const fs::path dir = file.parent_path();
  if (dir.empty()) return make_error("resolve emoji preview dir failed");
  const std::string asset = asset_name(asset_id);
  auto preview = run_blocking<std::optional<fs::path>>(
      m_blocking, "spawn emoji preview resolve failed",
      [dir, asset, file] { return ensure_preview_asset_from_path(dir, asset, file); });
  if (!preview) return make_error(preview.error());
  const auto hits = bump(EMOJI_CACHE_HIT_COUNT);
  log_cache_event("resolve-hit", fmt::format("assetId={} packId={} elapsed={}ms totalHits={} path={}", log_asset_id,
                                             log_pack_id, elapsed_ms(started), hits, text::path_text(file)));
  return Answer{EmojiCacheResolvedAsset{file, *preview}};
}

// The root is created if it does not exist, so a call before the first download answers zeros and
// not an error.
Result<EmojiCacheStats> EmojiCache::stats() {
  auto root = emoji_cache_root(m_dirs);
  if (!root) return make_error(root.error());
  auto walked = collect_stats_from_dir(*root);
  if (!walked) return make_error(walked.error());
  return EmojiCacheStats{*root, walked->total_bytes, walked->asset_count, walked->pack_names.size()};
}

Result<EmojiCacheStats> EmojiCache::clear() {
  auto root = emoji_cache_root(m_dirs);
  if (!root) return make_error(root.error());
  auto cleared = run_blocking<void>(m_blocking, "spawn emoji cache reset failed",
                                    [root = *root] { return recreate_cache_root(root); });
  if (!cleared) return make_error(cleared.error());
  // The root has just been recreated empty, so zeros are returned without another walk.
  return EmojiCacheStats{*root, 0, 0, 0};
}

nlohmann::json to_json(const EmojiCacheResolvedAsset& asset) {
  nlohmann::json out = nlohmann::json::object();
  out["filePath"] = text::path_text(asset.file_path);
  // The key is present either way, with null when there is no preview.
  out["previewFilePath"] = asset.preview_file_path ? nlohmann::json(text::path_text(*asset.preview_file_path)) : nullptr;
  return out;
}

nlohmann::json to_json(const EmojiCacheStats& stats) {
  nlohmann::json out = nlohmann::json::object();
  out["rootDir"] = text::path_text(stats.root_dir);
  out["totalBytes"] = stats.total_bytes;
  out["assetCount"] = stats.asset_count;
  out["packCount"] = stats.pack_count;
  return out;
}

}  // namespace orvane::emoji_cache
