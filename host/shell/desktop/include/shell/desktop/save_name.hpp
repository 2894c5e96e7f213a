#pragma once
// The name a save dialog offers, kept apart from GTK so it can be tested without a display.

#include <string>
#include <string_view>

namespace orvane::shell::desktop {

// The name offered for a file another user named: its last path component without leading dots and
// blanks, so it never names a hidden file or another folder; "file" when nothing is left.
std::string save_dialog_name(std::string_view suggested);

}  // namespace orvane::shell::desktop
