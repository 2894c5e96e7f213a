// The tray's status icon: a StatusNotifierItem made with libayatana-appindicator3, its menu, and the
// built-in image.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <memory>
#include <mutex>

#include <spdlog/spdlog.h>

#include "shell/desktop/internal.hpp"
#include "shell/desktop/desktop.hpp"

namespace orvane::shell::desktop {

namespace {

constexpr int kIconWidth = 48;
constexpr int kIconHeight = 36;
constexpr const char* kIconName = "orvane-tray";
constexpr const char* kBlankIconName = "orvane-tray-blank";

struct Decoded {
  std::once_flag once;
  std::string error;  // empty: the image decoded as expected
};

Decoded& decoded() {
  static Decoded d;
  std::call_once(d.once, [] {
    g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    g_autoptr(GError) error = nullptr;
    bool ok = loader && gdk_pixbuf_loader_write(loader, kTrayIconPng, kTrayIconPngSize, &error) &&
              gdk_pixbuf_loader_close(loader, &error);
    if (!ok) {
      d.error = std::string("tray icon cannot be decoded: ") + (error ? error->message : "no PNG loader");
    } else {
      GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
      if (!pixbuf || gdk_pixbuf_get_width(pixbuf) != kIconWidth || gdk_pixbuf_get_height(pixbuf) != kIconHeight ||
          !gdk_pixbuf_get_has_alpha(pixbuf)) {
        d.error = "tray icon is not a 48 x 36 RGBA image";
      }
    }
  });
  return d;
}

Status write_icon_files(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return make_error("cannot create the tray icon directory: " + ec.message());
  auto image = tray_icon_png();
  if (!image) return make_error(image.error());
  if (auto written = write_replacing(dir / (std::string(kIconName) + ".png"), *image); !written) {
    return make_error("cannot write the tray icon: " + written.error());
  }
  // The same size, fully transparent: what "no icon" shows while the item keeps its place and label.
  g_autoptr(GdkPixbuf) blank = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kIconWidth, kIconHeight);
  if (!blank) return make_error("cannot make the blank tray icon");
  gdk_pixbuf_fill(blank, 0);
  g_autofree gchar* buffer = nullptr;
  gsize size = 0;
  g_autoptr(GError) error = nullptr;
  if (!gdk_pixbuf_save_to_buffer(blank, &buffer, &size, "png", &error, nullptr)) {
    return make_error(std::string("cannot make the blank tray icon: ") + (error ? error->message : "unknown error"));
  }
  auto written = write_replacing(dir / (std::string(kBlankIconName) + ".png"), std::string_view(buffer, size));
  if (!written) return make_error("cannot write the blank tray icon: " + written.error());
  return Status::success();
}

// How long after building the indicator it must have registered with a tray host that is there.
constexpr guint kRegisterCheckSeconds = 3;
// Indicators built again, at most, when one did not register.
constexpr int kRebuildLimit = 3;
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

bool watcher_present(GDBusConnection* bus) {
  if (!bus) return false;
  g_autoptr(GVariant) answer = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  gboolean owned = FALSE;
  if (answer) g_variant_get(answer, "(b)", &owned);
  return owned;
}

class IndicatorIcon final : public StatusIcon {
 public:
  explicit IndicatorIcon(StatusIconOptions options) : m_options(std::move(options)), m_tooltip(m_options.tooltip) {}

  ~IndicatorIcon() override {
    if (m_check) g_source_remove(m_check);
  }

  Status build() {
    m_menu.reset(GTK_MENU(g_object_ref_sink(gtk_menu_new())));
    GtkWidget* show = gtk_menu_item_new_with_label(m_options.show_label.c_str());
    GtkWidget* separator = gtk_separator_menu_item_new();
    GtkWidget* quit = gtk_menu_item_new_with_label(m_options.quit_label.c_str());
    gtk_widget_set_name(show, "show_main");
    gtk_widget_set_name(quit, "quit_app");
    for (GtkWidget* item : {show, separator, quit}) gtk_menu_shell_append(GTK_MENU_SHELL(m_menu.get()), item);
    g_signal_connect(show, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer self) {
                       auto* icon = static_cast<IndicatorIcon*>(self);
                       if (icon->m_options.on_show) icon->m_options.on_show();
                     }),
                     this);
    g_signal_connect(quit, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer self) {
                       auto* icon = static_cast<IndicatorIcon*>(self);
                       if (icon->m_options.on_quit) icon->m_options.on_quit();
                     }),
                     this);
    gtk_widget_show_all(GTK_WIDGET(m_menu.get()));
    m_show = show;
    // The indicator asks for the session bus and, apart from that, watches the tray host's name. When
    // the name's answer comes first it makes its host proxy without a connection and never registers,
    // for the life of the process. With the bus already open here its own ask is answered at once; an
    // indicator that still has not registered while a host is there is built again.
    m_bus.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    return make_indicator();
  }

  Status set_title(const std::string& title) override {
    m_label = title;
    app_indicator_set_label(m_indicator.get(), title.c_str(), "99+");
    return Status::success();
  }

  Status set_tooltip(const std::string& tooltip) override {
    m_tooltip = tooltip;
    app_indicator_set_title(m_indicator.get(), tooltip.c_str());
    return Status::success();
  }

  Status set_icon_visible(bool visible) override {
    if (visible) {
      auto image = tray_icon_png();
      if (!image) return make_error(image.error());
    }
    m_icon_visible = visible;
    app_indicator_set_icon_full(m_indicator.get(), visible ? kIconName : kBlankIconName, "");
    return Status::success();
  }

 private:
  Status make_indicator() {
    m_indicator.reset();
    // An indicator that missed its host can stay alive after we let it go (the library keeps a reference
    // for the host proxy it never made) and keeps its object paths on the bus, which come from the id: a
    // rebuilt one takes an id of its own, or it could not put its objects there.
    const std::string id = m_rebuilds == 0 ? m_options.id : m_options.id + "_" + std::to_string(m_rebuilds);
    m_indicator.reset(app_indicator_new_with_path(id.c_str(), m_icon_visible ? kIconName : kBlankIconName,
                                                  APP_INDICATOR_CATEGORY_COMMUNICATIONS, m_options.icon_dir.c_str()));
    if (!m_indicator) return make_error("the tray icon cannot be built");
    app_indicator_set_title(m_indicator.get(), m_tooltip.c_str());
    if (!m_label.empty()) app_indicator_set_label(m_indicator.get(), m_label.c_str(), "99+");
    app_indicator_set_menu(m_indicator.get(), m_menu.get());
    // A middle click (the one pointer action an indicator passes on) shows the window too.
    app_indicator_set_secondary_activate_target(m_indicator.get(), m_show);
    app_indicator_set_status(m_indicator.get(), APP_INDICATOR_STATUS_ACTIVE);
    if (m_rebuilds < kRebuildLimit) m_check = g_timeout_add_seconds(kRegisterCheckSeconds, &IndicatorIcon::check_registered, this);
    return Status::success();
  }

  static gboolean check_registered(gpointer self) {
    auto* icon = static_cast<IndicatorIcon*>(self);
    icon->m_check = 0;
    gboolean connected = FALSE;
    if (icon->m_indicator) g_object_get(icon->m_indicator.get(), "connected", &connected, nullptr);
    if (!connected && watcher_present(icon->m_bus.get())) {
      icon->m_rebuilds += 1;
      spdlog::warn("tray: the status icon did not register with the tray host; building it again ({} of {})",
                   icon->m_rebuilds, kRebuildLimit);
      if (Status built = icon->make_indicator(); !built) spdlog::warn("tray: {}", built.error());
    }
    return G_SOURCE_REMOVE;
  }

  StatusIconOptions m_options;
  std::string m_tooltip;
  std::string m_label;
  bool m_icon_visible = true;
  GtkWidget* m_show = nullptr;  // owned by the menu
  guint m_check = 0;
  int m_rebuilds = 0;
  GObjectPtr<GDBusConnection> m_bus;
  // The indicator goes first (members are destroyed in reverse order): it holds the menu.
  GObjectPtr<GtkMenu> m_menu;
  GObjectPtr<AppIndicator> m_indicator;
};

}  // namespace

Result<std::string> tray_icon_png() {
  Decoded& d = decoded();
  if (!d.error.empty()) return make_error(d.error);
  return std::string(reinterpret_cast<const char*>(kTrayIconPng), kTrayIconPngSize);
}

Result<std::unique_ptr<StatusIcon>> create_status_icon(const StatusIconOptions& options) {
  if (Status files = write_icon_files(options.icon_dir); !files) return make_error(files.error());
  auto icon = std::make_unique<IndicatorIcon>(options);
  if (Status built = icon->build(); !built) return make_error(built.error());
  return std::unique_ptr<StatusIcon>(std::move(icon));
}

}  // namespace orvane::shell::desktop
