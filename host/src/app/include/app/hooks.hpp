#pragma once
// How the areas of the program plug into the app. Each area's library exports one registration
// function for its commands, `register_<area>(table, deps)`, and knows nothing of the app. The app
// alone knows every area: host/src/app/<area>_hooks.cpp builds an area's dependencies from what the
// app knows, registers its commands and fills in the start-up steps the area takes part in, and
// `install_area_hooks` (area_hooks.cpp) calls each of those once. Every hook is required: an area
// that is not wired does not link.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/size_restore.hpp"
#include "core/app_dirs.hpp"
#include "core/command.hpp"
#include "core/result.hpp"
#include "instances/instances.hpp"
#include "shell/app.hpp"

namespace orvane::app {

// What the app knows before and during start-up. `dirs` are resolved first of all (`dirs_error` says
// why they could not be); `instances` holds the slot once the setup hook has taken it (its first
// step); `app` is set once the application is built.
struct AppEnv {
  AppDirs dirs;
  std::shared_ptr<AppInstanceRegistry> instances;
  shell::App* app = nullptr;
  std::optional<std::string> dirs_error;  // the app directories could not be resolved

  // The profile of the slot this process holds ({"default"} before the setup hook has run).
  AppInstanceProfile profile() const;
};

struct AppHooks {
  // Shell plug-ins of the areas, registered on the builder after the shell's own window, web view,
  // event, app and path plug-ins, in this order: dialog, fs, notification, opener (then the shell's
  // process plug-in).
  shell::Plugin dialog, fs, notification, opener;

  // Command registrations, one `register_<area>` call each; every command of the list is defined by
  // exactly one of them or by the app itself. Bodies must not use `env.app` before the app runs.
  std::vector<std::function<void(CommandTable&, AppEnv&)>> commands;

  // Setup steps that belong to the areas. An error of the delegate or the tray stops start-up; the
  // legacy cleanup's outcome is not looked at.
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

struct MainWindowCloseBehaviorState;

// Defines every command of the list on `table`, each once: the table's own bodies, the app's
// (instance profile, main window, logging) and every area's registration in `hooks`. `app` is
// filled in once the application exists.
void register_commands(CommandTable& table, AppEnv& env, const AppHooks& hooks, std::shared_ptr<shell::App*> app,
                       std::shared_ptr<MainWindowCloseBehaviorState> close_behavior);

// One per area, each in host/src/app/<area>_hooks.cpp.
void install_updater_hooks(AppHooks& hooks);
void install_store_hooks(AppHooks& hooks);
void install_link_preview_hooks(AppHooks& hooks);
void install_emoji_cache_hooks(AppHooks& hooks);
void install_desktop_hooks(AppHooks& hooks);

}  // namespace orvane::app
