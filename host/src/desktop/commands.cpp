#include "desktop/commands.hpp"

#include <spdlog/spdlog.h>

#include "core/command_list.hpp"
#include "desktop/file_download.hpp"
#include "desktop/media.hpp"
#include "desktop/tray_text.hpp"

namespace orvane::desktop {

namespace {

Answer null_or_error(const Status& status) {
  if (!status) return make_error(status.error());
  return Json(nullptr);
}

// Opens a settings pane with the desktop's settings program: false when none is installed.
Answer open_settings(DesktopPort& port, SettingsPane pane) {
  auto argv = port.settings_program(pane);
  if (!argv) return Json(false);
  if (Status launched = port.launch_program(*argv); !launched) return make_error(launched.error());
  return Json(true);
}

// The page redraws its bar from these; more than ten a second only costs the page time.
constexpr std::chrono::milliseconds kProgressEvery{100};

std::optional<SettingsPane> privacy_pane(std::string_view raw_kind) {
  auto kind = parse_media_kind(raw_kind);
  if (!kind) return std::nullopt;
  return *kind == MediaKind::Camera ? SettingsPane::Camera : SettingsPane::Microphone;
}

}  // namespace

void register_desktop(CommandTable& table, DesktopServices& s) {

  // ---- Tray and launcher badge ----
  define_command<"set_main_tray_icon_visible">(table, [&s](bool visible) -> Answer {
    if (!s.port.has_tray()) return Json(nullptr);
    return null_or_error(s.port.set_tray_icon_visible(visible));
  });
  define_command<"set_main_tray_unread_count">(table, [&s](std::int64_t count) -> Answer {
    if (!s.port.has_tray()) return Json(nullptr);
    // A failed title leaves the tooltip as it was.
    if (Status title = s.port.set_tray_title(tray_title(count)); !title) return make_error(title.error());
    return null_or_error(s.port.set_tray_tooltip(tray_tooltip(count)));
  });
  define_command<"set_macos_dock_badge">(table, [&s](std::int64_t count) -> Answer {
    if (Status handed = s.port.set_dock_badge(count); !handed) return make_error(handed.error());
    return Json(true);
  });

  // ---- Notifications ----
  define_command<"can_use_macos_user_notifications">(table, [&s]() -> Answer {
    auto server = s.port.notification_server(kAvailabilityWait);
    return Json(server && server->available);
  });
  define_command<"show_macos_notification">(table, [&s](const std::string& title, const std::string& body,
                                                       std::optional<bool> play_sound) -> Answer {
    auto server = s.port.notification_server(kShowWait);
    if (!server || !server->available) return Json(false);
    NotificationRequest request = make_notification(title, body, play_sound, s.ids);
    request.body = body_for_server(request.body, *server);
    auto shown = s.port.show_notification(request, kShowWait);
    if (!shown) return make_error(shown.error());
    return Json(shown->value_or(false));
  });
  define_command<"request_macos_notification_permission">(table, [&s]() -> Answer {
    // A desktop notification server asks nobody: the permission is whether one answers.
    auto server = s.port.notification_server(kSettingsWait);
    return Json(server && server->available);
  });
  define_command<"get_macos_notification_settings_summary">(table, [&s]() -> Answer {
    auto server = s.port.notification_server(kSettingsWait);
    if (!server) return make_error("timed out while reading macOS notification settings");
    return settings_summary(*server);
  });
  define_command<"open_macos_notification_settings">(
      table, [&s]() -> Answer { return open_settings(s.port, SettingsPane::Notifications); });
  // The fallback waits for a program: it runs as a task so the event loop never waits with it.
  define_command<"show_macos_dev_notification">(table, [&s](const std::string& title, const std::string& body,
                                                           std::optional<bool> /*play_sound*/) -> Answer {
    NotificationRequest request = make_notification(title, body, false, s.ids);
    auto status = s.port.run_program(notify_send_argv(s.app_name, request), kFallbackWait);
    if (!status) return make_error(status.error());
    return Json(status->has_value() && **status == 0);
  });

  // ---- Media permissions ----
  auto present = [&s](MediaKind kind) { return s.port.media_device_present(kind); };
  define_command<"get_macos_media_permission_status">(table, [present](const std::string& kind) -> Answer {
    return Json(media_permission_status(kind, present));
  });
  define_command<"request_macos_media_permission">(table, [present](const std::string& kind) -> Answer {
    return Json(media_permission_request(kind, present));
  });
  define_command<"open_macos_privacy_settings">(table, [&s](const std::string& kind) -> Answer {
    auto pane = privacy_pane(kind);
    if (!pane) return Json(false);
    return open_settings(s.port, *pane);
  });

  // ---- Saving a remote file ----
  // Only to the exact path the save dialog has just answered to the calling window: the page names
  // the place, but the user chose it. The choice serves one transfer: the grant goes when it ends, and
  // a grant that goes earlier (the window closed) stops it.
  define_command<"save_remote_file">(table, [&s](const CallingWindow& caller, const std::string& url,
                                                const std::string& path,
                                                const std::shared_ptr<Channel>& progress) -> Answer {
    if (!s.files || !s.files->granted(caller.label, path)) return make_error("write failed: forbidden path: " + path);
    const std::shared_ptr<FileScope> files = s.files;
    struct Revoke {
      const std::shared_ptr<FileScope>& files;
      const std::string& window;
      const std::string& path;
      ~Revoke() { files->revoke(window, path); }
    } revoke{files, caller.label, path};
    StreamedDownload download;
    download.url = url;
    download.target = path;
    download.cancelled = [&files, &caller, &path] { return !files->granted(caller.label, path); };
    auto last = std::chrono::steady_clock::time_point{};
    download.on_progress = [&progress, &last](std::uint64_t written, std::uint64_t announced) {
      if (!progress) return;
      const auto now = std::chrono::steady_clock::now();
      if (now - last < kProgressEvery && written != announced) return;
      last = now;
      progress->send(Json{{"loaded", written}, {"total", announced}});
    };
    auto saved = stream_url_to_file(download);
    if (!saved) {
      spdlog::info("save_remote_file: {}", saved.error());
      return make_error(saved.error());
    }
    return Json(*saved);
  });
}

}  // namespace orvane::desktop
