/*
 * Turns an unread count into the tray's texts: 150 gives "99+" as title but 150 in the tooltip.
 */
#include "desktop/tray_text.hpp"

namespace orvane::desktop {

std::string tray_title(std::int64_t count) {
  if (count < 1) return "";
  if (count > 99) return "99+";
  return std::to_string(count);
}

std::string tray_tooltip(std::int64_t count) {
  if (count < 1) return kTrayTooltip;
  return std::string(kTrayTooltip) + " (" + std::to_string(count) + " 条未读)";
}

}  // namespace orvane::desktop
