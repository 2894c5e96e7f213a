#pragma once

namespace orvane::app {
struct AppHooks;
}

namespace orvane {

// Plugs the desktop into the app: the dialog, fs, notification and opener plug-ins, the page
// policies of every web view, the tray, launcher badge, notification and media commands, the
// notification set-up (the availability probe starts there) and the tray icon of the setup hook.
void install_desktop_hooks(app::AppHooks& hooks);

}  // namespace orvane
