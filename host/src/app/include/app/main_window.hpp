#pragma once
// The main window (label "main"), bringing windows to the front, and the close behaviour: whether
// closing the main window hides it or lets it close.

#include <memory>
#include <mutex>
#include <string_view>

#include "app/size_restore.hpp"
#include "core/command.hpp"
#include "core/result.hpp"
#include "instances/instances.hpp"
#include "shell/app.hpp"

namespace orvane::app {

inline constexpr std::string_view kMainWindowLabel = "main";

// Managed state: hide on close, false at every start. Every access holds the lock for one read or
// one write.
struct MainWindowCloseBehaviorState {
  std::mutex mutex;
  bool hide_on_close = false;
};

// Creates the main window unless one exists. The profile gives the web data: a non-default
// instance keeps its web data under its own directory and keeps nothing after the process.
Status create_main_window(shell::App& app, const std::optional<AppInstanceProfile>& profile);
void show_main_window(shell::App& app);
// Shows, un-minimises, raises and focuses the window, keeping it above others for 160 ms. False for
// an unknown label.
Result<bool> bring_window_to_front(shell::App& app, std::string_view label);
Status set_main_window_close_behavior(MainWindowCloseBehaviorState& state, std::string_view behavior);
Status apply_main_window_close_behavior(shell::App& app, std::string_view behavior);
// Applies the saved home size when the stored session will sign in by itself; silent otherwise.
void apply_early_main_window_size_restore(shell::App& app, const StorageLookup& lookup, bool default_instance);

bool hide_on_close(MainWindowCloseBehaviorState& state);

// Defines set_main_window_close_behavior, apply_main_window_close_behavior and
// bring_window_to_front. `app` is filled in once the application exists; the bodies run only then.
void register_main_window(CommandTable& table, std::shared_ptr<shell::App*> app,
                          std::shared_ptr<MainWindowCloseBehaviorState> state);

}  // namespace orvane::app
