// Every area of the program, wired into the app: one line per area (see hooks.hpp).

#include "app/hooks.hpp"
#include "app/main_window.hpp"
#include "commands/builtin.hpp"
#include "logging/logging.hpp"
#include "run_config.hpp"

namespace orvane::app {

void install_area_hooks(AppHooks& hooks) {
  install_updater_hooks(hooks);
  install_store_hooks(hooks);
  install_link_preview_hooks(hooks);
  install_emoji_cache_hooks(hooks);
  install_desktop_hooks(hooks);
}

// Reads `env` while registering, not later: the instance registry is dereferenced and the log
// directory handed on here, so both must be set before this call.
void register_commands(CommandTable& table, AppEnv& env, const AppHooks& hooks, std::shared_ptr<shell::App*> app,
                       std::shared_ptr<MainWindowCloseBehaviorState> close_behavior) {
  commands::register_builtin(table, runtime_payload_for_run());
  register_instances(table, *env.instances);
  register_main_window(table, std::move(app), std::move(close_behavior));
  logging::register_logging(table, env.dirs.log);
  // Entries run in the order the areas pushed them, so `install_area_hooks` has to fill `hooks`
  // first; an empty list leaves just the commands defined above.
  for (const auto& registration : hooks.commands) registration(table, env);
}

}  // namespace orvane::app
