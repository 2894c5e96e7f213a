#pragma once

namespace orvane::app {
struct AppHooks;
}

namespace orvane {

// Plugs the emoji cache into the app: the four cache commands over the app cache directory (the
// data directory when there is none), with the cache's disk work on a small blocking pool.
void install_emoji_cache_hooks(app::AppHooks& hooks);

}  // namespace orvane
