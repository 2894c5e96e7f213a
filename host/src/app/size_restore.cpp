/*
 * Decides from the profile's key-value store whether a saved home size may be applied. The sign-in
 * rule is checked first, and only a session that passes it has its size text read and parsed.
 * Missing keys, failed reads and malformed text all end in no size.
 */
#include "app/size_restore.hpp"
#include "core/text.hpp"

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

namespace orvane::app {

namespace {

// An empty lookup, an absent key, a failed read and a blank value all become an empty string, so
// callers need a single test.
std::string read(const StorageLookup& lookup, std::string_view key) {
  if (!lookup) return {};
  std::optional<std::string> value;
  try {
    value = lookup(key);
  } catch (...) {
    value.reset();  // a failed read counts as an absent value
  }
  return value ? std::string(text::trim(*value)) : std::string();
}

std::optional<int> dimension(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null() || !it->is_number()) return std::nullopt;
  double value = it->get<double>();
  // The bounds are tested before rounding: 319.6 is refused although it would round to 320, while
  // 320.5 becomes 321. The upper bound keeps the result within int.
  if (!std::isfinite(value) || value < 320 || value > 1e6) return std::nullopt;
  return static_cast<int>(std::lround(value));
}

}  // namespace

bool session_signs_in_by_itself(const StorageLookup& lookup, bool default_instance) {
  // Only the default instance signs in by itself; other instances always start on the sign-in view.
  if (!default_instance) return false;
  for (const char* key : {"access_token", "refresh_token", "user_sig", "im_user_id"}) {
    if (read(lookup, key).empty()) return false;
  }
  // Sign-ins by SMS, e-mail or QR scan are not resumed automatically; only a password session is.
  std::string grant = read(lookup, "last_grant_type");
  if (!grant.empty() && grant != "frontendPassword") return false;
  if (read(lookup, "auto_login_enabled") != "1") return false;
  std::string auto_user = read(lookup, "auto_login_user_id");
  // The emptiness test matters: without it, two absent ids would compare equal and pass as the
  // same user.
  return !auto_user.empty() && auto_user == read(lookup, "active_user_id");
}

std::optional<RestoredSize> parse_persisted_window_size(std::string_view text) {
  bool duplicate = false;
  std::set<std::string> seen;
  // The parsed object holds one value per key, so repeats must be caught during parsing. Depth 1
  // means the outer object's own keys: {"width": 800, "width": 900} is refused, but a repeat
  // inside a nested object goes unnoticed.
  auto watch = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    if (depth == 1 && event == nlohmann::json::parse_event_t::key && parsed.is_string()) {
      if (!seen.insert(parsed.get<std::string>()).second) duplicate = true;
    }
    return true;
  };
  nlohmann::json value = nlohmann::json::parse(text, watch, /*allow_exceptions=*/false);
  if (value.is_discarded() || duplicate || !value.is_object()) return std::nullopt;
  auto width = dimension(value, "width");
  auto height = dimension(value, "height");
  if (!width || !height) return std::nullopt;
  return RestoredSize{*width, *height};
}

std::optional<RestoredSize> early_restore_size(const StorageLookup& lookup, bool default_instance) {
  if (!session_signs_in_by_itself(lookup, default_instance)) return std::nullopt;
  if (!lookup) return std::nullopt;
  std::optional<std::string> saved;
  try {
    saved = lookup("ui_main_window_size_");
  } catch (...) {
    return std::nullopt;
  }
  if (!saved) return std::nullopt;
  return parse_persisted_window_size(*saved);
}

}  // namespace orvane::app
