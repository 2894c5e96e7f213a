#pragma once
// What the desktop commands and plug-ins need of the platform. The app fills it with the shell's
// desktop layer (tray, launcher badge, libnotify, programs, devices); tests fill it with fakes, so
// every answer shape is checked without a display.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "desktop/media.hpp"
#include "desktop/notification.hpp"
#include "desktop/programs.hpp"

namespace orvane::desktop {

class DesktopPort {
 public:
  virtual ~DesktopPort() = default;

  // The tray icon "main-tray" (main thread). Without one, the tray commands change nothing.
  virtual bool has_tray() = 0;
  virtual Status set_tray_title(const std::string& title) = 0;
  virtual Status set_tray_tooltip(const std::string& tooltip) = 0;
  virtual Status set_tray_icon_visible(bool visible) = 0;

  // Hands the launcher badge to the main thread; an error only when it cannot be handed over.
  virtual Status set_dock_badge(std::int64_t count) = 0;

  // The notification server as probed once at start-up; nullopt while the probe has not answered
  // within `wait`.
  virtual std::optional<NotificationServer> notification_server(std::chrono::milliseconds wait) = 0;
  // Shows on the main thread and waits up to `wait`: whether the server took it, nullopt on
  // time-out, an error when the main thread cannot be reached.
  virtual Result<std::optional<bool>> show_notification(const NotificationRequest& request,
                                                         std::chrono::milliseconds wait) = 0;

  virtual Result<std::optional<int>> run_program(const std::vector<std::string>& argv,
                                                 std::chrono::milliseconds timeout) = 0;
  virtual Status launch_program(const std::vector<std::string>& argv) = 0;
  virtual std::optional<std::vector<std::string>> settings_program(SettingsPane pane) = 0;

  virtual bool media_device_present(MediaKind kind) = 0;

  // The desktop's default handler for a URI.
  virtual Status open_uri(const std::string& uri) = 0;
};

}  // namespace orvane::desktop
