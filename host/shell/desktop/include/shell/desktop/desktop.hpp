#pragma once
// The desktop around the windows: the tray's status icon, the launcher (dock) badge, desktop
// notifications, the system's URL handler, native dialogs for the page, and the policies every web
// view gets (media capture, link clicks, the page's alert and confirm). No GTK or WebKit type
// appears here. Everything marked "main thread" must be called there (or posted with App::post).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "shell/app.hpp"

namespace orvane::shell::desktop {

// ---- Status icon (StatusNotifierItem through libayatana-appindicator3) ----

struct TrayHoverRect {
  double x = 0, y = 0, width = 0, height = 0;
};

struct StatusIconOptions {
  std::string id;          // the item's id
  std::string tooltip;     // shown as the item's title: indicators have no tooltip of their own
  std::string show_label;  // first menu entry
  std::string quit_label;  // last menu entry, after a separator
  std::filesystem::path icon_dir;  // where the built-in images are written for the indicator to load
  std::function<void()> on_show;
  std::function<void()> on_quit;
  // An indicator reports neither the pointer entering or leaving it nor where it is, so this is never
  // called on Linux. The hover path stays behind this interface for a status icon that can.
  std::function<void(std::string_view phase, const TrayHoverRect& rect)> on_hover;
};

class StatusIcon {
 public:
  virtual ~StatusIcon() = default;
  // The text beside the icon (the indicator's label). Main thread.
  virtual Status set_title(const std::string& title) = 0;
  virtual Status set_tooltip(const std::string& tooltip) = 0;
  // Invisible: the image is swapped for a transparent one; the item and its label stay.
  virtual Status set_icon_visible(bool visible) = 0;
};

// The built-in tray image (a 48 x 36 RGBA PNG), decoded once to check it; a copy of its bytes.
Result<std::string> tray_icon_png();
// Main thread.
Result<std::unique_ptr<StatusIcon>> create_status_icon(const StatusIconOptions& options);

// ---- Launcher badge (com.canonical.Unity.LauncherEntry) ----

// Emits Update(app_uri, {count, count-visible}) on the session bus; count-visible is false below 1.
// Main thread.
Status send_launcher_entry_count(const std::string& app_uri, std::int64_t count);

// ---- Desktop notifications (org.freedesktop.Notifications through libnotify) ----

struct NotificationServerInfo {
  bool available = false;
  std::string name;
  std::vector<std::string> capabilities;
};

// Asks the session bus for the notification server (starting it when the bus can), waiting at most
// `timeout`. Any thread.
NotificationServerInfo probe_notification_server(std::chrono::milliseconds timeout);

struct NotificationContent {
  std::string id;     // the program's own identifier, sent as the hint "x-orvane-id"
  std::string title;
  std::string body;   // as the server should read it (markup escaped where the server reads markup)
  bool play_sound = true;
};

// libnotify set-up for the app name. Main thread.
Status init_notifications(const std::string& app_name);
// Hands the notification to the server: true when it took it. Main thread.
bool show_notification(const NotificationContent& content);

// ---- The system's handler ----

// Opens a URI with the desktop's default handler for it. Any thread.
Status open_with_system_handler(const std::string& uri);

// ---- The page's dialogs and web view policies ----

// Called on the main thread with each path the open or save dialog returns to a window.
using PathChosen = std::function<void(const std::string& label, const std::string& path)>;

// "plugin:dialog|message|ask|confirm|open|save" as native dialogs over the calling window.
Plugin dialog_plugin(PathChosen on_path_chosen);

struct PagePolicies {
  // A link click that leaves the web view (see link_rules.hpp) goes here.
  std::function<void(const std::string& url)> open_external;
  // Test builds: WebKit's mock capture devices stand in for a camera and a microphone.
  bool mock_capture_devices = false;
};

// Every web view made from now on: media capture allowed for the app's own pages and refused for
// others; link clicks to the system handler by the link rules; the page's alert and confirm as
// native message dialogs. Install before the first window is made.
void install_page_policies(App& app, PagePolicies policies);

}  // namespace orvane::shell::desktop
