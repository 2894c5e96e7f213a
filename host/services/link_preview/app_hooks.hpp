#pragma once

namespace orvane::app {
struct AppHooks;
}

namespace orvane {

// Plugs link previews into the app: the `fetch_url_preview_meta` command with the build's fetch
// policy (loopback only in development builds).
void install_link_preview_hooks(app::AppHooks& hooks);

}  // namespace orvane
