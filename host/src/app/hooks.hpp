#pragma once
// How the areas of the program plug into the app. Each area writes one function
// `void install_<area>_hooks(orvane::app::AppHooks&)` in its own library and adds one line calling
// it to `install_area_hooks` (host/src/app/area_hooks.cpp), plus its library to the app's link list.
// A hook left empty means its area is not built yet: the app logs so and goes on.

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/size_restore.hpp"
#include "core/command.hpp"
#include "core/result.hpp"
#include "instances/instances.hpp"
#include "shell/app.hpp"

namespace orvane::app {

// What the app knows before and during start-up. `instances` holds the slot once the setup hook has
// taken it (its first step); `app` is set once the application is built.
struct AppEnv {
  shell::AppDirs dirs;
  std::shared_ptr<AppInstanceRegistry> instances;
  shell::App* app = nullptr;
  std::optional<std::string> dirs_error;  // the app directories could not be resolved

  // The profile of the slot this process holds ({"default"} before the setup hook has run).
  AppInstanceProfile profile() const;
};

struct AppHooks {
  // Shell plug-ins, registered on the builder in this order: dialog, fs, notification, opener,
  // (process, the shell's own), updater.
  std::optional<shell::Plugin> dialog, fs, notification, opener, updater;
  // More plug-ins (tray and the like), registered after the ones above.
  std::vector<shell::Plugin> plugins;

  // Command bodies; called after the table's own stubs and bodies, so these replace the stubs.
  // Bodies must not use `env.app` before the app runs.
  std::vector<std::function<void(CommandTable&, AppEnv&)>> commands;

  // Setup steps that belong to other areas. An error of the delegate or the tray stops start-up;
  // the legacy cleanup's outcome is not looked at.
  std::function<void(AppEnv&)> cleanup_legacy_conversation_cache;
  std::function<Status(shell::App&, AppEnv&)> install_notification_delegate;
  std::function<Status(shell::App&, AppEnv&)> create_tray;

  // Reads the current profile's key-value store (used before the page loads).
  std::function<StorageLookup(AppEnv&)> storage;

  // Run once the event loop has ended and the application is gone, before logging shuts down: an
  // area waits here for background work of its own that may still log.
  std::vector<std::function<void()>> at_exit;
};

// host/src/app/area_hooks.cpp: one line per area.
void install_area_hooks(AppHooks& hooks);

}  // namespace orvane::app
