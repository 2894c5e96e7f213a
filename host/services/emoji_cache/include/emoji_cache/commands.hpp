#pragma once
// The emoji cache's commands on the program's command table, and the file plug-in's read_file
// restricted to the app cache directory.

#include <filesystem>

#include "core/command.hpp"
#include "emoji_cache/emoji_cache.hpp"

namespace orvane {

// cache_emoji_asset, resolve_cached_emoji_asset, get_emoji_cache_stats, clear_emoji_cache: tasks
// (they block on disk and network). `cache` must outlive the table.
void register_emoji_cache(CommandTable& table, emoji_cache::EmojiCache& cache);

// The body of "plugin:fs|read_file" ({path}): the file's bytes as Base64 text, for paths inside
// `app_cache_dir` only (and at most kMaxPageReadBytes of them). Define it as a task on the plug-in table:
//   plugins.define("plugin:fs|read_file", Runs::Task, emoji_cache::fs_read_file_body(dirs.cache));
namespace emoji_cache {
CommandBody fs_read_file_body(std::filesystem::path app_cache_dir);
}

}  // namespace orvane
