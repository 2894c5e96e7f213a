/*
 * Checks how version strings parse and compare: against a running 1.4.3, in pre-release order, and
 * when malformed.
 */
#include <gtest/gtest.h>

#include "updater/version.hpp"

using orvane::updater::Version;

namespace {

struct Case {
  const char* candidate;
  int expected;  // sign of compare(candidate, running)
};

TEST(UpdaterVersion, ComparesManifestVersionsWithTheRunningOne) {
  const auto running = *Version::parse("1.4.3");
  // Fields compare as numbers, so 1.10.0 beats 1.4.3; build metadata is ignored, and a pre-release
  // ranks below its own release.
  const Case cases[] = {
      {"1.4.4", 1},        {"1.10.0", 1},     {"2.0.0", 1},       {"1.4.3", 0},
      {"1.4.3+build.7", 0}, {"1.4.3-beta", -1}, {"1.4.2", -1},      {"1.3.99", -1},
      {"0.9.0", -1},       {"1.4.4-rc.1", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.candidate);
    auto v = Version::parse(c.candidate);
    ASSERT_TRUE(v.has_value());
    auto order = compare(*v, running);
    // Only the sign of the order counts, so it is folded to -1, 0 or 1.
    EXPECT_EQ(order < 0 ? -1 : order > 0 ? 1 : 0, c.expected);
  }
}

TEST(UpdaterVersion, OrdersPreReleasesByTheirIdentifiers) {
  // Numeric identifiers compare by value, so beta.2 precedes beta.11, and rank below words, so
  // alpha.1 precedes alpha.beta.
  const char* ascending[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                             "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0"};
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    SCOPED_TRACE(std::string(ascending[i]) + " < " + ascending[i + 1]);
    EXPECT_LT(*Version::parse(ascending[i]), *Version::parse(ascending[i + 1]));
  }
}

TEST(UpdaterVersion, RefusesJunk) {
  // Leading zeros rule out 01.4.4 and 1.4.4-01; the last major number overflows 64 bits.
  const char* junk[] = {"", "junk", "1.4", "1.4.3.1", "v1.4.4", "01.4.4", "1.4.x", "1.4.4-", "1.4.4-beta..1",
                        "1.4.4+", " 1.4.4", "1.4.4-01", "-1.4.4", "99999999999999999999.0.0"};
  for (const char* text : junk) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Version::parse(text).has_value());
  }
}

}  // namespace
