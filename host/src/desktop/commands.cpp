#include "desktop/commands.hpp"

#include <spdlog/spdlog.h>

#include "commands/builtin.hpp"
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

std::optional<SettingsPane> privacy_pane(std::string_view raw_kind) {
  auto kind = parse_media_kind(raw_kind);
  if (!kind) return std::nullopt;
  return *kind == MediaKind::Camera ? SettingsPane::Camera : SettingsPane::Microphone;
}

}  // namespace

void register_desktop_commands(CommandTable& table, DesktopServices& s) {
  using commands::define_listed;

  // ---- Tray and launcher badge ----
  define_listed(table, "set_main_tray_icon_visible", [&s](Invocation& inv) -> Answer {
    bool visible = inv.args.boolean("visible");
    if (!s.port.has_tray()) return Json(nullptr);
    return null_or_error(s.port.set_tray_icon_visible(visible));
  });
  define_listed(table, "set_main_tray_unread_count", [&s](Invocation& inv) -> Answer {
    std::int64_t count = inv.args.integer("count");
    if (!s.port.has_tray()) return Json(nullptr);
    // A failed title leaves the tooltip as it was.
    if (Status title = s.port.set_tray_title(tray_title(count)); !title) return make_error(title.error());
    return null_or_error(s.port.set_tray_tooltip(tray_tooltip(count)));
  });
  define_listed(table, "set_macos_dock_badge", [&s](Invocation& inv) -> Answer {
    std::int64_t count = inv.args.integer("count");
    if (Status handed = s.port.set_dock_badge(count); !handed) return make_error(handed.error());
    return Json(true);
  });

  // ---- Notifications ----
  define_listed(table, "can_use_macos_user_notifications", [&s](Invocation&) -> Answer {
    auto server = s.port.notification_server(kAvailabilityWait);
    return Json(server && server->available);
  });
  define_listed(table, "show_macos_notification", [&s](Invocation& inv) -> Answer {
    std::string title = inv.args.string("title");
    std::string body = inv.args.string("body");
    std::optional<bool> play_sound = inv.args.optional_boolean("playSound");
    auto server = s.port.notification_server(kShowWait);
    if (!server || !server->available) return Json(false);
    NotificationRequest request = make_notification(title, body, play_sound, s.ids);
    request.body = body_for_server(request.body, *server);
    auto shown = s.port.show_notification(request, kShowWait);
    if (!shown) return make_error(shown.error());
    return Json(shown->value_or(false));
  });
  define_listed(table, "request_macos_notification_permission", [&s](Invocation&) -> Answer {
    // A desktop notification server asks nobody: the permission is whether one answers.
    auto server = s.port.notification_server(kSettingsWait);
    return Json(server && server->available);
  });
  define_listed(table, "get_macos_notification_settings_summary", [&s](Invocation&) -> Answer {
    auto server = s.port.notification_server(kSettingsWait);
    if (!server) return make_error("timed out while reading macOS notification settings");
    return settings_summary(*server);
  });
  define_listed(table, "open_macos_notification_settings",
                [&s](Invocation&) -> Answer { return open_settings(s.port, SettingsPane::Notifications); });
  // The fallback waits for a program: it runs as a task so the event loop never waits with it.
  table.define("show_macos_dev_notification", Runs::Task, [&s](Invocation& inv) -> Answer {
    std::string title = inv.args.string("title");
    std::string body = inv.args.string("body");
    (void)inv.args.optional_boolean("playSound");
    NotificationRequest request = make_notification(title, body, false, s.ids);
    auto status = s.port.run_program(notify_send_argv(s.app_name, request), kFallbackWait);
    if (!status) return make_error(status.error());
    return Json(status->has_value() && **status == 0);
  });

  // ---- Media permissions ----
  auto present = [&s](MediaKind kind) { return s.port.media_device_present(kind); };
  define_listed(table, "get_macos_media_permission_status", [present](Invocation& inv) -> Answer {
    std::string kind = inv.args.string("kind");
    return Json(media_permission_status(kind, present));
  });
  define_listed(table, "request_macos_media_permission", [present](Invocation& inv) -> Answer {
    std::string kind = inv.args.string("kind");
    return Json(media_permission_request(kind, present));
  });
  define_listed(table, "open_macos_privacy_settings", [&s](Invocation& inv) -> Answer {
    std::string kind = inv.args.string("kind");
    auto pane = privacy_pane(kind);
    if (!pane) return Json(false);
    return open_settings(s.port, *pane);
  });
}

}  // namespace orvane::desktop
