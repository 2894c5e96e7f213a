/*
 * Trims a suggested file name from the front only, keeping trailing characters as they are.
 */
#include "shell/desktop/save_name.hpp"

namespace orvane::shell::desktop {

std::string save_dialog_name(std::string_view suggested) {
  if (const auto slash = suggested.find_last_of('/'); slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  // Must follow the folder cut: "a/.b" gives "b", "a/" gives "file".
  const auto start = suggested.find_first_not_of(". \t");
  return start == std::string_view::npos ? std::string("file") : std::string(suggested.substr(start));
}

}  // namespace orvane::shell::desktop
