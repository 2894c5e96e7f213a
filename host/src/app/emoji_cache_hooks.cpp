
#include "app/hooks.hpp"
#include "emoji_cache/commands.hpp"
#include "shell/worker_pool.hpp"

namespace orvane {

void app::install_emoji_cache_hooks(app::AppHooks& hooks) {
  hooks.commands.push_back([](CommandTable& table, app::AppEnv& env) {
    emoji_cache::AppDirs dirs{make_error("no cache directory"), make_error("no data directory")};
    if (env.dirs_error) {
      dirs = {make_error(*env.dirs_error), make_error(*env.dirs_error)};
    } else {
      if (!env.dirs.cache.empty()) dirs.cache_dir = env.dirs.cache;
      if (!env.dirs.data.empty()) dirs.data_dir = env.dirs.data;
    }
    // Removals, previews, writes and clearing run here rather than on the task workers, so a slow
    // disk or a large image never holds every worker. A job the pool drops at shutdown answers the
    // command's "spawn ... failed" text.
    static shell::WorkerPool blocking(4);
    static emoji_cache::EmojiCache cache(std::move(dirs), emoji_cache::EmojiCacheOptions{},
                                         [](std::function<void()> job) { blocking.submit(std::move(job)); });
    register_emoji_cache(table, cache);
  });
}

}  // namespace orvane
