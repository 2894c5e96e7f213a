#pragma once
// The home-window size that the host applies before the page loads, for a stored session that will
// sign in by itself. The rule must agree with the page's own automatic sign-in rule; otherwise the
// home size would be applied to a window that then shows the sign-in view.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::app {

// Reads one key of the profile's key-value store; a read error answers nothing.
using StorageLookup = std::function<std::optional<std::string>(std::string_view key)>;

struct RestoredSize {
  int width = 0;
  int height = 0;
};

// True when the page will sign the stored session in by itself: the default instance; access token,
// refresh token, user signature and chat user id all non-blank; last grant type empty or
// "frontendPassword"; auto sign-in "1" for the active user. Values are compared trimmed.
bool session_signs_in_by_itself(const StorageLookup& lookup, bool default_instance);

// Reads `ui_main_window_size_` ({"width": n, "height": n}); both present, finite and at least 320,
// each rounded to the nearest whole number (halves away from zero). Unreadable text (a key given
// twice included) answers nothing.
std::optional<RestoredSize> parse_persisted_window_size(std::string_view text);

// Both rules together: the size to apply, or nothing.
std::optional<RestoredSize> early_restore_size(const StorageLookup& lookup, bool default_instance);

}  // namespace orvane::app
