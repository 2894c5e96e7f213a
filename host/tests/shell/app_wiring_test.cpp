#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/hooks.hpp"
#include "app/main_window.hpp"
#include "core/command_list.hpp"
#include "test_support.hpp"

namespace orvane::app {
namespace {

// The app's wiring defines every command of the list exactly once (a second definition throws), on
// the thread the list declares, and nothing besides: a command left out, or one an area defines
// off the list, fails here.
TEST(AppWiring, DefinesEveryListedCommandOnceOnItsDeclaredThread) {
  test_support::TempDir tmp;
  AppHooks hooks;
  install_area_hooks(hooks);
  AppEnv env;
  env.dirs = AppDirs{tmp.path() / "data", tmp.path() / "cache", tmp.path() / "data" / "logs", tmp.path() / "config"};
  env.instances = std::make_shared<AppInstanceRegistry>();
  CommandTable table;
  ASSERT_NO_THROW(register_commands(table, env, hooks, std::make_shared<shell::App*>(nullptr),
                                    std::make_shared<MainWindowCloseBehaviorState>()));
  EXPECT_EQ(table.size(), command_specs().size());
  for (const CommandSpec& spec : command_specs()) {
    SCOPED_TRACE(spec.name);
    EXPECT_EQ(table.runs(spec.name), spec.runs);
  }
}

}  // namespace
}  // namespace orvane::app
