#include "emoji_cache/commands.hpp"

#include <nlohmann/json.hpp>

#include "core/base64.hpp"
#include "emoji_cache/fs_scope.hpp"

namespace orvane {

void register_emoji_commands(CommandTable& table, emoji_cache::EmojiCache& cache) {
  using emoji_cache::to_json;

  table.define("cache_emoji_asset", Runs::Task, [&cache](Invocation& call) -> Answer {
    auto& args = call.args;
    (void)args.string("userId");  // one cache for every user
    emoji_cache::CacheAssetRequest request;
    request.pack_id = args.optional_string("packId");
    request.asset_id = args.string("assetId");
    request.remote_url = args.string("remoteUrl");
    request.hash = args.optional_string("hash");
    request.asset_type = args.optional_string("assetType");
    auto asset = cache.cache_asset(request);
    if (!asset) return make_error(asset.error());
    return to_json(*asset);
  });

  table.define("resolve_cached_emoji_asset", Runs::Task, [&cache](Invocation& call) -> Answer {
    auto& args = call.args;
    (void)args.string("userId");
    const auto pack_id = args.optional_string("packId");
    const std::string asset_id = args.string("assetId");
    auto found = cache.resolve_cached(pack_id, asset_id);
    if (!found) return make_error(found.error());
    if (!*found) return Json(nullptr);
    return to_json(**found);
  });

  table.define("get_emoji_cache_stats", Runs::Task, [&cache](Invocation& call) -> Answer {
    (void)call.args.optional_string("userId");
    auto stats = cache.stats();
    if (!stats) return make_error(stats.error());
    return to_json(*stats);
  });

  table.define("clear_emoji_cache", Runs::Task, [&cache](Invocation& call) -> Answer {
    (void)call.args.optional_string("userId");
    auto stats = cache.clear();
    if (!stats) return make_error(stats.error());
    return to_json(*stats);
  });
}

namespace emoji_cache {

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
