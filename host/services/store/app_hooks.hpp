#pragma once

namespace orvane::app {
struct AppHooks;
}

namespace orvane {

// Plugs the local store into the app: one store for the process on the app data directory and the
// current instance, its six commands, the legacy cache cleanup (default instance only), the sealing
// key loaded during setup (before the page can call anything), and the key-value lookup that the
// early main-window size restore reads.
void install_store_hooks(app::AppHooks& hooks);

}  // namespace orvane
