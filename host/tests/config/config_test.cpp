#include <gtest/gtest.h>

#include "config/app_config.hpp"

namespace orvane::config {
namespace {

TEST(AppConfig, NamesVersionIdentifierAndUpdaterSettings) {
  const auto& c = app_config();
  EXPECT_EQ(c.product_name, "Orvane");
  EXPECT_EQ(c.version, "1.4.3");
  EXPECT_EQ(c.package.version, c.version);
  EXPECT_EQ(c.package.version_major, 1);
  EXPECT_EQ(c.package.version_minor, 4);
  EXPECT_EQ(c.package.version_patch, 3);
  EXPECT_EQ(c.identifier, "com.zarn.orvane.desktop");
  EXPECT_EQ(c.package.description, "Orvane桌面端");
  EXPECT_TRUE(c.updater.endpoints.empty());
  EXPECT_EQ(c.updater.public_key.size(), 152U);
  EXPECT_EQ(c.updater.windows_install_mode, "passive");
  EXPECT_EQ(c.bundle_icons.size(), 5U);
}

struct DirCase {
  const char* what;
  const char* xdg_data;
  const char* xdg_cache;
  const char* home;
  const char* data;   // nullptr: an error
  const char* cache;
};

TEST(AppDirs, FollowTheXdgBaseDirectories) {
  const DirCase cases[] = {
      {"XDG values", "/x/data", "/x/cache", "/home/u", "/x/data/id", "/x/cache/id"},
      {"home defaults", nullptr, nullptr, "/home/u", "/home/u/.local/share/id", "/home/u/.cache/id"},
      {"empty XDG values", "", "", "/home/u", "/home/u/.local/share/id", "/home/u/.cache/id"},
      {"relative XDG values are ignored", "rel/data", "rel/cache", "/home/u", "/home/u/.local/share/id",
       "/home/u/.cache/id"},
      {"no home", nullptr, nullptr, nullptr, nullptr, nullptr},
      {"relative home", nullptr, "/x/cache", "home", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto dirs = resolve_app_dirs(c.xdg_data, c.xdg_cache, c.home, "id");
    if (c.data == nullptr) {
      EXPECT_FALSE(dirs.ok());
      continue;
    }
    ASSERT_TRUE(dirs.ok()) << dirs.error();
    EXPECT_EQ(dirs->data, c.data);
    EXPECT_EQ(dirs->cache, c.cache);
    EXPECT_EQ(dirs->logs, std::filesystem::path(c.data) / "logs");
  }
}

}  // namespace
}  // namespace orvane::config
