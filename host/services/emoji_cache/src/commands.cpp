/*
 * Binds the emoji cache to the application's command table. Each handler passes the call's
 * arguments to the shared `EmojiCache` and turns the result into JSON, or its error into an error
 * answer. The handlers capture the cache by reference, so it must outlive every call made through
 * the table. A separate command body reads one file from the app cache directory and answers with
 * its bytes as Base64 text.
 */
#include "emoji_cache/commands.hpp"

#include <nlohmann/json.hpp>

#include "core/command_list.hpp"
#include "core/base64.hpp"
#include "emoji_cache/fs_scope.hpp"

namespace orvane {

void register_emoji_cache(CommandTable& table, emoji_cache::EmojiCache& cache) {
  using emoji_cache::to_json;

  // One cache serves every user: `userId` is read (a call without it fails) and not used.
  define_command<"cache_emoji_asset">(
      table, [&cache](const std::string& /*user_id*/, std::optional<std::string> pack_id, std::string asset_id,
                      std::string remote_url, std::optional<std::string> hash,
                      std::optional<std::string> asset_type) -> Answer {
        emoji_cache::CacheAssetRequest request;
        request.pack_id = std::move(pack_id);
        request.asset_id = std::move(asset_id);
        request.remote_url = std::move(remote_url);
        request.hash = std::move(hash);
        request.asset_type = std::move(asset_type);
        auto asset = cache.cache_asset(request);
        if (!asset) return make_error(asset.error());
        return to_json(*asset);
      });

  define_command<"resolve_cached_emoji_asset">(
      table, [&cache](const std::string& /*user_id*/, const std::optional<std::string>& pack_id,
                      const std::string& asset_id) -> Answer {
        auto found = cache.resolve_cached(pack_id, asset_id);
        if (!found) return make_error(found.error());
        // A miss is a successful answer, JSON null, so the caller can tell "not cached" from a
        // lookup that failed.
        if (!*found) return Json(nullptr);
        return to_json(**found);
      });

  define_command<"get_emoji_cache_stats">(table, [&cache](const std::optional<std::string>& /*user_id*/) -> Answer {
    auto stats = cache.stats();
    if (!stats) return make_error(stats.error());
    return to_json(*stats);
  });

  define_command<"clear_emoji_cache">(table, [&cache](const std::optional<std::string>& /*user_id*/) -> Answer {
    auto stats = cache.clear();
    if (!stats) return make_error(stats.error());
    return to_json(*stats);
  });
}

namespace emoji_cache {

// The body owns its copy of the directory, so it may outlive the caller's path. The `path`
// argument is checked against that directory inside `read_app_cache_file`; a refusal comes back as
// an error and nothing is encoded.
CommandBody fs_read_file_body(std::filesystem::path app_cache_dir) {
  return [dir = std::move(app_cache_dir)](Invocation& call) -> Answer {
    const std::string path = call.args.string("path");
    auto bytes = read_app_cache_file(dir, path);
    if (!bytes) return make_error(bytes.error());
    return Json(base64::encode(*bytes));
  };
}

}  // namespace emoji_cache
}  // namespace orvane
