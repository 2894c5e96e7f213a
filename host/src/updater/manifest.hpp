#pragma once
// The update manifest (update.json):
//
//   {
//     "version": "1.4.4",
//     "notes": "release notes, optional",
//     "pub_date": "2025-05-01T08:00:00Z",          (optional, not used)
//     "platforms": {
//       "linux-x86_64": { "url": "https://…/orvane", "size": 48213504,
//                         "signature": "<minisign signature file, Base64>" }
//     }
//   }
//
// The download is the program file itself, of exactly `size` bytes. The manifest is not signed:
// the version that counts is the one the signature's trusted comment names ("version:1.4.4"),
// and the manifest's must be the same.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "updater/version.hpp"

namespace orvane::updater {

inline constexpr std::string_view kPlatformKey = "linux-x86_64";
// No program of ours comes near this; a larger announced size is a broken or hostile manifest.
inline constexpr std::uint64_t kMaxProgramBytes = std::uint64_t(1) << 30;

// One found update: what the check keeps until an install takes it.
struct UpdateRelease {
  std::string version;               // as the manifest writes it
  Version parsed_version;
  std::optional<std::string> notes;  // the release notes, when there are any
  std::string url;                   // https, checked
  std::uint64_t size = 0;            // the download's announced size in bytes, 1 to kMaxProgramBytes
  std::string signature;             // the signature text as given; parsed at check time too
};

// Reads the manifest and this platform's entry; any missing field, a version that does not parse,
// a download address that is not https, a size out of range or a signature that does not parse is
// an error.
Result<UpdateRelease> parse_manifest(std::string_view body, std::string_view platform = kPlatformKey);

}  // namespace orvane::updater
