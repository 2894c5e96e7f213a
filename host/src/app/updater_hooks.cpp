
/*
 * Adds the hook that builds the updater and registers its commands while the command table is
 * being filled. Settings come from the app configuration and the running program's path; a missing
 * path or unusable key is only logged, and the commands are registered regardless. The restarter
 * ends the app by posting to its event loop.
 */
#include <spdlog/spdlog.h>

#include <memory>

#include "app/hooks.hpp"
#include "config/app_config.hpp"
#include "updater/app_support.hpp"
#include "updater/commands.hpp"
#include "updater/desktop_updater.hpp"
#include "updater/minisign.hpp"

namespace orvane {

namespace {

// Lives for the whole process: a restart may still be under way while the app tears down.
struct UpdaterParts {
  // Members are destroyed in reverse order, so the updater goes before the pending update and the
  // restarter it was built with.
  updater::PendingDesktopUpdate pending;
  std::unique_ptr<updater::ProcessRestarter> restarter;
  std::unique_ptr<updater::DesktopUpdater> updater;
};

}  // namespace

void app::install_updater_hooks(app::AppHooks& hooks) {
  hooks.commands.push_back([](CommandTable& table, app::AppEnv& env) {
    static UpdaterParts parts;
    const auto& config = config::app_config();
    updater::UpdaterSettings settings;
    settings.current_version = config.version;
    settings.public_key = config.updater.public_key;
    if (auto program = updater::running_program_path(); program) {
      settings.installed_program = *program;
    } else {
      spdlog::warn("updater: {}", program.error());
    }
    if (auto key = updater::MinisignPublicKey::parse(settings.public_key); !key) {
      spdlog::warn("updater: the configured public key is unusable, no update can be installed: {}", key.error());
    }
    settings.https.extra_ca_file = updater::test_extra_ca_file();
    app::AppEnv* env_ptr = &env;
    parts.restarter = std::make_unique<updater::ProcessRestarter>(updater::running_program_arguments(), [env_ptr] {
      spdlog::default_logger()->flush();
      shell::App::post([env_ptr] {
        // The pointer is read when the posted task runs: it is null until the app is built and
        // again after its loop ends.
        if (env_ptr->app) env_ptr->app->exit(0);
      });
    });
    parts.updater = std::make_unique<updater::DesktopUpdater>(settings, parts.pending, *parts.restarter);
    register_updater(table, *parts.updater);
  });
}

}  // namespace orvane
