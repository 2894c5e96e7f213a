/*
 * Turns the manifest's JSON text into an UpdateRelease for one platform, or into an error naming
 * the first field that fails. Each field's type is tested before it is read, since nlohmann::json
 * throws on a mismatched `get`. The address goes through `url_scheme` and the signature through
 * the minisign parser, so a malformed entry fails before a download starts; whether the signature
 * matches is not decided here.
 */
#include "updater/manifest.hpp"

#include <nlohmann/json.hpp>

#include "updater/https_client.hpp"
#include "updater/minisign.hpp"

namespace orvane::updater {

Result<UpdateRelease> parse_manifest(std::string_view body, std::string_view platform) {
  // The `false` turns exceptions off: malformed text gives a discarded value, which the next line
  // tests.
  nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return make_error("update manifest is not a JSON object");

  auto version = doc.find("version");
  if (version == doc.end() || !version->is_string()) return make_error("update manifest has no version");
  UpdateRelease release;
  release.version = version->get<std::string>();
  auto parsed = Version::parse(release.version);
  if (!parsed) return make_error("update manifest version is not a valid version: " + release.version);
  release.parsed_version = *parsed;

  if (auto notes = doc.find("notes"); notes != doc.end() && !notes->is_null()) {
    if (!notes->is_string()) return make_error("update manifest notes are not text");
    release.notes = notes->get<std::string>();
  }

  auto platforms = doc.find("platforms");
  if (platforms == doc.end() || !platforms->is_object()) return make_error("update manifest has no platforms");
  auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end() || !entry->is_object()) {
    return make_error("update manifest has no entry for platform " + std::string(platform));
  }
  auto url = entry->find("url");
  auto signature = entry->find("signature");
  if (url == entry->end() || !url->is_string()) return make_error("update manifest entry has no url");
  if (signature == entry->end() || !signature->is_string()) return make_error("update manifest entry has no signature");
  release.url = url->get<std::string>();
  release.signature = signature->get<std::string>();
  auto size = entry->find("size");
  // Only a non-negative JSON integer passes: -1, 5.0 and "5" are all refused, so the conversion
  // below loses nothing.
  if (size == entry->end() || !size->is_number_unsigned()) {
    return make_error("update manifest entry has no size (the download's length in bytes)");
  }
  release.size = size->get<std::uint64_t>();
  if (release.size == 0 || release.size > kMaxProgramBytes) {
    return make_error("update manifest entry announces an impossible size: " + std::to_string(release.size));
  }

  auto scheme = url_scheme(release.url);
  if (!scheme) return make_error("update download url does not parse: " + scheme.error());
  if (*scheme != "https") return make_error("update download url must be https");
  // Parsed only to report a malformed signature early; the result is dropped and the release keeps
  // the text.
  if (auto sig = MinisignSignature::parse(release.signature); !sig) return make_error(sig.error());
  return release;
}

}  // namespace orvane::updater
