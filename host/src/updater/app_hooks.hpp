#pragma once

namespace orvane::app {
struct AppHooks;
}

namespace orvane {

// Registers `desktop_update_check` and `desktop_update_install` with the app: the running version
// and public key from the build configuration, the running program as the file to replace, and a
// restart that ends the app through its event loop.
void install_updater_hooks(app::AppHooks& hooks);

}  // namespace orvane
