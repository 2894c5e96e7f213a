// The session-bus side of the desktop: the launcher badge signal, the notification server (probe
// and libnotify), and the system's URI handler.

#include <gio/gio.h>
#include <libnotify/notify.h>

#include <spdlog/spdlog.h>

#include "shell/desktop/desktop.hpp"
#include "shell/desktop/internal.hpp"

namespace orvane::shell::desktop {

namespace {

// Emitting a signal needs only a well-formed object path; nothing has to be registered at it.
constexpr const char* kLauncherEntryPath = "/com/zarn/orvane/LauncherEntry";

// The fallback covers a null error. The text is returned as its own string, so it stays valid
// after the GError is freed.
std::string error_text(const GError* error, const char* fallback) { return error ? error->message : fallback; }

}  // namespace

// Packs the count into a property dictionary and emits it as one signal, so each call sends the
// full badge state rather than a change to it.
Status send_launcher_entry_count(const std::string& app_uri, std::int64_t count) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) return make_error("session bus unavailable: " + error_text(error, "unknown error"));
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  // A count of 3 goes out as 3 and visible; 0 and -2 both go out as 0 and hidden, so a negative
  // number never reaches the launcher.
  g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(count > 0 ? count : 0));
  g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(count > 0));
  // The null destination makes this a broadcast, so success does not mean that a launcher was
  // listening. The tuple consumes the builder and the call takes the floating tuple, so neither is
  // freed here.
  gboolean sent = g_dbus_connection_emit_signal(bus, nullptr, kLauncherEntryPath, "com.canonical.Unity.LauncherEntry",
                                                "Update", g_variant_new("(sa{sv})", app_uri.c_str(), &properties),
                                                &error);
  if (!sent) return make_error("launcher badge not sent: " + error_text(error, "unknown error"));
  return Status::success();
}

// Makes two calls in turn: the first decides whether a server is there, the second only adds its
// capabilities. Failures are logged or dropped, and the caller sees them as fields left at their
// defaults.
NotificationServerInfo probe_notification_server(std::chrono::milliseconds timeout) {
  NotificationServerInfo info;
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    spdlog::info("notifications: no session bus ({})", error_text(error, "unknown error"));
    return info;
  }
  // GLib checks each reply against `reply_type` and returns null on a mismatch, so the format
  // strings used on the replies below must agree with these types.
  auto call = [&](const char* method, const GVariantType* reply_type) {
    return g_dbus_connection_call_sync(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                       "org.freedesktop.Notifications", method, nullptr, reply_type,
                                       G_DBUS_CALL_FLAGS_NONE, static_cast<gint>(timeout.count()), nullptr, &error);
  };
  g_autoptr(GVariant) server = call("GetServerInformation", G_VARIANT_TYPE("(ssss)"));
  if (server == nullptr) {
    spdlog::info("notifications: no notification server answers ({})", error_text(error, "unknown error"));
    return info;
  }
  const gchar* name = nullptr;
  // "&s" lends a pointer into `server` instead of copying, so the name must be copied into `info`
  // before `server` is released on return.
  g_variant_get(server, "(&s&s&s&s)", &name, nullptr, nullptr, nullptr);
  info.available = true;
  info.name = name ? name : "";
  if (g_autoptr(GVariant) caps = call("GetCapabilities", G_VARIANT_TYPE("(as)"))) {
    g_autoptr(GVariantIter) iter = nullptr;
    const gchar* cap = nullptr;
    g_variant_get(caps, "(as)", &iter);
    while (g_variant_iter_loop(iter, "&s", &cap)) info.capabilities.emplace_back(cap);
  } else {
    // A server that answered the first call still counts as available; its capability list just
    // stays empty.
    g_clear_error(&error);
  }
  spdlog::info("notifications: server {} answers", info.name);
  return info;
}

Status init_notifications(const std::string& app_name) {
  // A repeated call succeeds without doing anything, so the name given first stays in force.
  if (notify_is_initted()) return Status::success();
  if (!notify_init(app_name.c_str())) return make_error("notifications cannot be set up");
  return Status::success();
}

bool show_notification(const NotificationContent& content) {
  // Requires init_notifications to have succeeded first; otherwise nothing is sent.
  if (!notify_is_initted()) return false;
  auto owned = GObjectPtr<NotifyNotification>::adopt(notify_notification_new(content.title.c_str(), content.body.c_str(), nullptr));
  NotifyNotification* notification = owned.get();
  if (content.play_sound) {
    notify_notification_set_hint(notification, "sound-name", g_variant_new_string("message-new-instant"));
  } else {
    notify_notification_set_hint(notification, "suppress-sound", g_variant_new_boolean(TRUE));
  }
  // The floating variants passed as hints are taken over by the notification, so they need no
  // release here.
  notify_notification_set_hint(notification, "x-orvane-id", g_variant_new_string(content.id.c_str()));
  g_autoptr(GError) error = nullptr;
  bool shown = notify_notification_show(notification, &error);
  if (!shown) spdlog::info("notifications: {} not shown: {}", content.id, error_text(error, "unknown error"));
  return shown;
}

Status open_with_system_handler(const std::string& uri) {
  g_autoptr(GError) error = nullptr;
  // Success means a handler was launched, not that it managed to show the URI.
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    return make_error("failed to open " + uri + ": " + error_text(error, "unknown error"));
  }
  return Status::success();
}

}  // namespace orvane::shell::desktop
