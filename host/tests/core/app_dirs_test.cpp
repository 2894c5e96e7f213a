/*
 * Checks how the data, cache, config and log directories are derived from the XDG variables and
 * the home directory. The environment is passed in as a value, so no case depends on the machine's
 * real settings.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/app_dirs.hpp"

namespace orvane {
namespace {

// The env values stand in the order data, cache, config, home; a null pointer means that the
// variable is not set.
struct DirCase {
  const char* what;
  XdgEnvironment env;
  const char* data;  // nullptr: an error
  const char* cache;
  const char* config;
};

TEST(AppDirs, FollowTheXdgBaseDirectories) {
  const DirCase cases[] = {
      {"XDG values", {"/x/data", "/x/cache", "/x/config", "/home/u"}, "/x/data/id", "/x/cache/id", "/x/config/id"},
      {"home defaults",
       {nullptr, nullptr, nullptr, "/home/u"},
       "/home/u/.local/share/id",
       "/home/u/.cache/id",
       "/home/u/.config/id"},
      {"empty XDG values",
       {"", "", "", "/home/u"},
       "/home/u/.local/share/id",
       "/home/u/.cache/id",
       "/home/u/.config/id"},
      {"relative XDG values are ignored",
       {"rel/data", "rel/cache", "rel/config", "/home/u"},
       "/home/u/.local/share/id",
       "/home/u/.cache/id",
       "/home/u/.config/id"},
      {"XDG values need no home",
       {"/x/data", "/x/cache", "/x/config", nullptr},
       "/x/data/id",
       "/x/cache/id",
       "/x/config/id"},
      {"no home", {nullptr, nullptr, nullptr, nullptr}, nullptr, nullptr, nullptr},
      {"relative home", {nullptr, "/x/cache", "/x/config", "home"}, nullptr, nullptr, nullptr},
      {"config without a base", {"/x/data", "/x/cache", nullptr, nullptr}, nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto dirs = resolve_app_dirs(c.env, "id");
    // A null data path marks the whole row as an error. One directory without a base is enough:
    // with a relative home, valid cache and config values do not help.
    if (c.data == nullptr) {
      EXPECT_FALSE(dirs.ok());
      continue;
    }
    ASSERT_TRUE(dirs.ok()) << dirs.error();
    EXPECT_EQ(dirs->data, c.data);
    EXPECT_EQ(dirs->cache, c.cache);
    EXPECT_EQ(dirs->config, c.config);
    // Logs have no variable of their own and always lie below the data directory.
    EXPECT_EQ(dirs->log, std::filesystem::path(c.data) / "logs");
  }
}

}  // namespace
}  // namespace orvane
