#pragma once
// What the tray shows for an unread count: the short title beside the icon and the longer tooltip.

#include <cstdint>
#include <string>

namespace orvane::desktop {

inline constexpr const char* kTrayId = "main-tray";
inline constexpr const char* kTrayTooltip = "Orvane";

// "" below 1, the decimal count from 1 to 99, "99+" from 100.
std::string tray_title(std::int64_t count);
// "Orvane" below 1, else "Orvane (<count> 条未读)" with the count uncapped.
std::string tray_tooltip(std::int64_t count);

}  // namespace orvane::desktop
