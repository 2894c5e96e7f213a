
#include <spdlog/spdlog.h>

#include <memory>

#include "app/hooks.hpp"
#include "store/commands.hpp"
#include "store/legacy_cleanup.hpp"
#include "store/store.hpp"

namespace orvane {

namespace {

remembered_accounts::InstanceProfile to_store_profile(const AppInstanceProfile& profile) {
  return {profile.id, profile.profile_dir};
}

}  // namespace

void app::install_store_hooks(app::AppHooks& hooks) {
  // The environment outlives every command and setup step; the store lives for the whole process.
  static std::unique_ptr<remembered_accounts::Store> store;

  hooks.commands.push_back([](CommandTable& table, app::AppEnv& env) {
    // Commands are registered before the app directories are known, so both are asked per access.
    remembered_accounts::StoreOptions options;
    options.data_dir = [&env]() -> Result<std::filesystem::path> {
      if (env.dirs_error) return make_error(*env.dirs_error);
      if (env.dirs.data.empty()) return make_error("the app directories are not resolved yet");
      return env.dirs.data;
    };
    options.current_profile = [&env]() -> std::optional<remembered_accounts::InstanceProfile> {
      if (!env.instances) return std::nullopt;
      auto profile = env.instances->current_profile();
      if (!profile) return std::nullopt;
      return to_store_profile(*profile);
    };
    store = std::make_unique<remembered_accounts::Store>(std::move(options));
    register_store(table, *store);
  });

  hooks.cleanup_legacy_conversation_cache = [](app::AppEnv& env) {
    std::optional<remembered_accounts::InstanceProfile> profile;
    if (env.instances) {
      if (auto current = env.instances->current_profile()) profile = to_store_profile(*current);
    }
    cleanup_legacy_conversation_cache(env.dirs_error ? std::filesystem::path() : env.dirs.data, profile);
  };

  hooks.storage = [](app::AppEnv&) -> app::StorageLookup {
    if (!store) return {};
    // The first keychain access runs on a thread of its own, started as soon as the event loop runs
    // (logging is set up by then): the Secret Service may take seconds to answer, or to fail a
    // prompt, and the loop loads the page meanwhile. Whatever needs the key first (the page's first
    // store command) waits for this one load instead of starting its own; only the lookup below,
    // which runs during setup, loads the key itself when it finds a sealed value before then. A
    // failure is logged; sealing then fails (and retries) per use.
    shell::App::post([] { store->begin_key_load(); });
    return [](std::string_view key) -> std::optional<std::string> {
      auto value = store->get_storage_value(key);
      if (!value) return std::nullopt;  // a read error counts as an absent value
      return *value;
    };
  };

  // The key load logs, so it ends before logging does.
  hooks.at_exit.push_back([] {
    if (store) store->finish_key_load();
  });
}

}  // namespace orvane
