#pragma once
// The desktop's commands on the program's table (tray, launcher badge, notifications, media
// permissions) and its plug-ins (fs, notification, opener).

#include <memory>
#include <string>

#include "core/command.hpp"
#include "desktop/file_scope.hpp"
#include "desktop/notification.hpp"
#include "desktop/port.hpp"
#include "shell/app.hpp"
#include "shell/capabilities.hpp"

namespace orvane::desktop {

// How long the commands wait for the main thread or a program.
inline constexpr std::chrono::milliseconds kShowWait{5000};
inline constexpr std::chrono::milliseconds kSettingsWait{5000};
inline constexpr std::chrono::milliseconds kAvailabilityWait{2000};
inline constexpr std::chrono::milliseconds kFallbackWait{5000};

// What the bodies share. `files`, `capabilities` and `app_name` are bound once the app exists
// (when its plug-ins are installed), before any page can call.
struct DesktopServices {
  explicit DesktopServices(DesktopPort& p) : port(p) {}
  DesktopPort& port;
  std::shared_ptr<FileScope> files;
  const shell::CapabilitySet* capabilities = nullptr;
  std::string app_name = "Orvane";
  NotificationIds ids;
};

// set_main_tray_icon_visible, set_main_tray_unread_count, set_macos_dock_badge, the six notification
// commands and the three macOS media commands. `services` must outlive the table.
void register_desktop(CommandTable& table, DesktopServices& services);

// The plug-in commands. Each is checked against the capability set by the bridge before it runs.
void install_fs_plugin(CommandTable& plugins, DesktopServices& services);
void install_notification_plugin(CommandTable& plugins, DesktopServices& services);
void install_opener_plugin(CommandTable& plugins, DesktopServices& services);

// "file://" URI of an absolute path, every byte outside the unreserved set percent-encoded.
std::string file_uri(std::string_view path);
// The opener's check: inside the opener scope (http, https, mailto, tel) and free of white space and
// control characters.
bool opener_url_allowed(const shell::CapabilitySet& capabilities, std::string_view url);

}  // namespace orvane::desktop
