/*
 * Creates the main window at its small fixed size, raises it, hides it or ends the program on
 * request, and enlarges it for a session that signs in by itself. Windows are looked up by label
 * on each call, so no handle can go stale. The close choice is a mutex-guarded flag that a page
 * command writes and the close handlers read. The commands reach the app through a shared pointer
 * cell that is null while no app exists.
 */
#include "app/main_window.hpp"

#include <spdlog/spdlog.h>

#include "core/command_list.hpp"
#include "core/text.hpp"

namespace orvane::app {

Status create_main_window(shell::App& app, const std::optional<AppInstanceProfile>& profile) {
  // A repeated call reports success and leaves the existing window, its size and its web data as
  // they are.
  if (app.has_window(kMainWindowLabel)) return Status::success();
  shell::WebDataConfig web_data;
  if (profile && profile->webview_data_dir) web_data.directory = *profile->webview_data_dir;
  // With no profile this stays false; a non-default profile sets it even when it also names a
  // directory.
  web_data.ephemeral = profile && !profile->is_default();
  // Web data can only be chosen before the first web view exists; a popup made earlier keeps its own.
  (void)app.configure_web_data(web_data);

  shell::WindowConfig config;
  config.label = std::string(kMainWindowLabel);
  config.url = "index.html";
  config.title = app.context().info.product_name;
  config.size = {320, 530};
  config.min_size = shell::LogicalSize{320, 530};
  config.center = true;
  config.resizable = false;
  config.decorations = true;
  return app.create_window(config);
}

void show_main_window(shell::App& app) {
  app.present();
  if (app.has_window(kMainWindowLabel)) (void)bring_window_to_front(app, kMainWindowLabel);
}

Result<bool> bring_window_to_front(shell::App& app, std::string_view label) {
  if (!app.has_window(label)) return false;
  // Each request may fail on its own; the rest still run.
  (void)app.show(label);
  (void)app.unminimize(label);
  (void)app.set_always_on_top(label, true);
  (void)app.set_focus(label);
  // Floating is only a nudge past other applications' windows: it ends 160 ms later, for this call.
  shell::App::post_delayed(160, [&app, name = std::string(label)] {
    if (app.has_window(name)) (void)app.set_always_on_top(name, false);
  });
  return true;
}

Status set_main_window_close_behavior(MainWindowCloseBehaviorState& state, std::string_view behavior) {
  std::lock_guard lock(state.mutex);
  // Only the exact lower-case word turns hiding on, so "Hide" or an empty text turns it off.
  state.hide_on_close = text::trim(behavior) == "hide";
  return Status::success();
}

// Takes the setter's lock, so it may be called from a different thread than the one that writes.
bool hide_on_close(MainWindowCloseBehaviorState& state) {
  std::lock_guard lock(state.mutex);
  return state.hide_on_close;
}

// Acts at once on its argument and neither reads nor changes the stored flag; later close requests
// still follow set_main_window_close_behavior.
Status apply_main_window_close_behavior(shell::App& app, std::string_view behavior) {
  if (text::trim(behavior) == "hide") {
    if (!app.has_window(kMainWindowLabel)) return Status::success();
    return app.hide(kMainWindowLabel);
  }
  // Anything else ends the program; an exit with a code is never refused.
  app.exit(0);
  return Status::success();
}

void apply_early_main_window_size_restore(shell::App& app, const StorageLookup& lookup, bool default_instance) {
  auto size = early_restore_size(lookup, default_instance);
  // Without a size the window keeps its sign-in form. Otherwise resizing is enabled first, and
  // centring comes last because the position depends on the final size.
  if (!size || !app.has_window(kMainWindowLabel)) return;
  (void)app.set_resizable(kMainWindowLabel, true);
  (void)app.set_min_size(kMainWindowLabel, shell::LogicalSize{980, 680});
  (void)app.set_size(kMainWindowLabel, shell::LogicalSize{static_cast<double>(size->width),
                                                          static_cast<double>(size->height)});
  (void)app.center(kMainWindowLabel);
}

void register_main_window(CommandTable& table, std::shared_ptr<shell::App*> app,
                          std::shared_ptr<MainWindowCloseBehaviorState> state) {
  auto to_answer = [](const Status& status) -> Answer {
    if (!status) return make_error(status.error());
    return Json(nullptr);
  };
  define_command<"set_main_window_close_behavior">(table, [state, to_answer](const std::string& behavior) -> Answer {
    return to_answer(set_main_window_close_behavior(*state, behavior));
  });
  define_command<"apply_main_window_close_behavior">(table, [app, to_answer](const std::string& behavior) -> Answer {
    // The table is filled before the app is built and the cell is cleared before the app is
    // destroyed, so the pointer is tested on each call.
    if (*app == nullptr) return make_error("the app is not running");
    return to_answer(apply_main_window_close_behavior(**app, behavior));
  });
  define_command<"bring_window_to_front">(table, [app](const std::string& label) -> Answer {
    if (*app == nullptr) return make_error("the app is not running");
    auto answer = bring_window_to_front(**app, label);
    if (!answer) return make_error(answer.error());
    return Json(answer.value());
  });
}

}  // namespace orvane::app
