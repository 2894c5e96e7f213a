#include <gtest/gtest.h>

#include <string>

#include "config/app_config.hpp"
#include "updater/minisign.hpp"
#include "updater/version.hpp"

namespace orvane::config {
namespace {

// The version the app reports is the one the build was made as, and the updater can order it
// against a manifest's version: a version it cannot read would make every update look new.
TEST(AppConfig, ReportsTheBuildsVersionInAFormTheUpdaterOrders) {
  const auto& c = app_config();
  EXPECT_EQ(c.version, ORVANE_PROJECT_VERSION);
  EXPECT_EQ(c.package.version, c.version);
  const auto parsed = updater::Version::parse(c.version);
  ASSERT_TRUE(parsed.has_value()) << c.version;
  EXPECT_EQ(parsed->major, static_cast<std::uint64_t>(c.package.version_major));
  EXPECT_EQ(parsed->minor, static_cast<std::uint64_t>(c.package.version_minor));
  EXPECT_EQ(parsed->patch, static_cast<std::uint64_t>(c.package.version_patch));
  EXPECT_TRUE(parsed->pre_release.empty());
}

// The configured key is one the updater accepts; a key it cannot read would refuse every update.
TEST(AppConfig, UpdaterKeyIsAUsableMinisignPublicKey) {
  const auto key = updater::MinisignPublicKey::parse(app_config().updater.public_key);
  EXPECT_TRUE(key.ok()) << key.error();
}

}  // namespace
}  // namespace orvane::config
