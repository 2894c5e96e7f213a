#pragma once
// Release versions as the update manifest and the build carry them: MAJOR.MINOR.PATCH with an
// optional pre-release ("-beta.2") and build metadata ("+abc"), ordered by semantic-version
// precedence.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::updater {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers; empty for a release

  // Nullopt for anything that is not a well-formed version (no leading zeros, no empty parts).
  static std::optional<Version> parse(std::string_view text);
};

// Precedence: numbers compare numerically, a pre-release sorts before its release, build
// metadata is ignored.
std::strong_ordering compare(const Version& a, const Version& b);

inline bool operator<(const Version& a, const Version& b) { return compare(a, b) < 0; }
inline bool operator>(const Version& a, const Version& b) { return compare(a, b) > 0; }
inline bool operator==(const Version& a, const Version& b) { return compare(a, b) == 0; }

}  // namespace orvane::updater
