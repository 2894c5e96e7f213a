// Windows by label: one GtkWindow holding one WebKitWebView each.

#include <cmath>
#include <random>

#include <spdlog/spdlog.h>

#include "shell/bridge_protocol.hpp"
#include "shell/internal.hpp"
#include "shell/render_path.hpp"

namespace orvane::shell {

namespace {

// How often a web process checks its memory use against its limit.
constexpr double kMemoryCheckIntervalSeconds = 120.0;

Error no_window(std::string_view label) { return make_error("window not found: " + std::string(label)); }

// Rounds to the nearest whole pixel, halves away from zero: 10.5 becomes 11 and -10.5 becomes -11.
int px(double logical) { return static_cast<int>(std::lround(logical)); }

// Gives 32 hex digits of 4 bits each, 128 bits in all. handle_bridge_message answers a message
// only when it carries the token of its own window.
std::string random_token() {
  std::random_device device;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 32; ++i) token += kDigits[device() % 16];
  return token;
}

// A window that is not resizable is held at its size by the web view's size request; a resizable one
// gets its minimum through geometry hints and its size through a resize.
void apply_geometry(WindowEntry& entry) {
  GdkGeometry hints{};
  if (!entry.resizable) {
    // The size request keeps the view, and so the window around it, from being laid out smaller
    // than the fixed size; the equal minimum and maximum hints tell the window manager the same.
    gtk_widget_set_size_request(GTK_WIDGET(entry.view.get()), px(entry.size.width), px(entry.size.height));
    hints.min_width = hints.max_width = px(entry.size.width);
    hints.min_height = hints.max_height = px(entry.size.height);
    gtk_window_set_geometry_hints(entry.window, nullptr, &hints,
                                  static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  } else {
    // Clears the request a fixed-size phase may have left; otherwise the window could not be made
    // smaller than that old size.
    gtk_widget_set_size_request(GTK_WIDGET(entry.view.get()), -1, -1);
    hints.min_width = entry.min_size ? px(entry.min_size->width) : 1;
    hints.min_height = entry.min_size ? px(entry.min_size->height) : 1;
    gtk_window_set_geometry_hints(entry.window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_resizable(entry.window, entry.resizable ? TRUE : FALSE);
  // GTK wants at least 1 in each direction: a width of 0.4 rounds to 0 and is raised to 1.
  gtk_window_resize(entry.window, std::max(1, px(entry.size.width)), std::max(1, px(entry.size.height)));
}

// Centres within the monitor's work area, which leaves out panels and docks, using the size stored
// in the entry. This works before the window is first shown, when there is no real size to ask for
// yet.
void center_entry(WindowEntry& entry) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(entry.window));
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(entry.window));
  // A window that is not realized has no GdkWindow, so the primary monitor stands in. A display
  // may name no primary one; then the first monitor is taken, and with none at all GTK does the
  // placing.
  GdkMonitor* monitor = gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window)
                                   : gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) {
    gtk_window_set_position(entry.window, GTK_WIN_POS_CENTER);
    return;
  }
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  // With a work area starting at 0 and 1920 wide, a 1200 wide window goes to x = 360. One 2000
  // wide would get -40, which the max below raises to 0 so that its left edge stays reachable.
  int x = area.x + (area.width - px(entry.size.width)) / 2;
  int y = area.y + (area.height - px(entry.size.height)) / 2;
  gtk_window_move(entry.window, std::max(area.x, x), std::max(area.y, y));
}

// Asks the window event handlers before a close goes through. They answer by setting
// close_prevented on the event: TRUE then stops GTK here, while FALSE lets it destroy the window,
// which leads to on_destroy.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* entry = static_cast<WindowEntry*>(data);
  WindowEvent event{WindowEvent::Kind::CloseRequested};
  entry->impl->dispatch_window_event(entry->label, event);
  return event.close_prevented ? TRUE : FALSE;
}

// The one place where an entry leaves the window map. The entry is gone before Destroyed is sent,
// so a handler that looks the label up finds nothing.
void on_destroy(GtkWidget*, gpointer data) {
  auto* entry = static_cast<WindowEntry*>(data);
  App::Impl* impl = entry->impl;
  // Copied because the erase below frees the entry together with its label, and the event still
  // needs it.
  std::string label = entry->label;
  // Every handler was connected with the entry as its data. The view and content manager may
  // outlive the entry if something else holds a reference, and a later signal would then reach
  // freed memory.
  g_signal_handlers_disconnect_by_data(entry->view.get(), entry);
  g_signal_handlers_disconnect_by_data(entry->content.get(), entry);
  g_signal_handlers_disconnect_by_data(entry->window, entry);
  impl->windows.erase(label);  // frees entry and its references to the view and its content manager
  // While the whole app is being torn down, no Destroyed event goes out and no exit is requested
  // again.
  if (impl->tearing_down) return;
  WindowEvent event{WindowEvent::Kind::Destroyed};
  impl->dispatch_window_event(label, event);
  // The app never ends by itself when its last window goes: it asks, and the run-event handler may
  // refuse (the user chose to keep it running hidden).
  if (impl->windows.empty()) impl->self->request_exit();
}

// Remembers the latest press for start_dragging, which is called later from outside this event.
// Returning FALSE passes the press on to the page.
gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* entry = static_cast<WindowEntry*>(data);
  // GDK reports double and triple clicks as extra event types after the plain presses; those are
  // left out. Root coordinates are kept because a window move drag is given in them.
  if (event->type == GDK_BUTTON_PRESS) {
    entry->press_button = event->button;
    entry->press_x = event->x_root;
    entry->press_y = event->y_root;
    entry->press_time = event->time;
  }
  return FALSE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent load_event, gpointer data) {
  if (load_event == WEBKIT_LOAD_FINISHED) on_page_loaded(*static_cast<WindowEntry*>(data));
}

// Only logs: the window and its entry stay, without a reload.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* entry = static_cast<WindowEntry*>(data);
  spdlog::error("web process of window {} ended ({})", entry->label,
                reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "terminated");
}

}  // namespace

// The map keeps ownership. The pointer is good until on_destroy erases the entry, so don't hold it
// across anything that may destroy the window.
WindowEntry* App::Impl::find(std::string_view label) const {
  auto it = windows.find(label);
  return it == windows.end() ? nullptr : it->second.get();
}

Status App::configure_web_data(WebDataConfig config) {
  // The settings are read once, when ensure_web_context builds the context for the first window; a
  // later change would have no effect, so it is refused.
  if (m_impl->web_context) return make_error("web data is already in use");
  m_impl->web_data = std::move(config);
  return Status::success();
}

// Built on first use and then shared by every window, so all of them use the same cookies, storage
// and app scheme.
WebKitWebContext* App::Impl::ensure_web_context() {
  if (web_context) return web_context.get();
  // A configured directory holds the data itself and the cache in its "cache" subfolder; without
  // one, each goes to "webview" under the app's own data or cache directory.
  std::filesystem::path data_dir = web_data.directory ? *web_data.directory : dirs.data / "webview";
  std::filesystem::path cache_dir = web_data.directory ? *web_data.directory / "cache" : dirs.cache / "webview";
  // An ephemeral manager keeps cookies and web storage in memory only; the directory is still
  // named so that nothing of this profile lands in another one's place.
  g_autoptr(WebKitWebsiteDataManager) manager = WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "is-ephemeral", web_data.ephemeral ? TRUE : FALSE,
                   "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  // A web process measures its own memory (it reads its whole mapping table) every time the memory
  // pressure handler polls; at the engine's 30 s that is most of what a page at rest, or a hidden
  // window, still spends. The app's pages grow slowly, so a check every two minutes is soon enough.
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(pressure, kMemoryCheckIntervalSeconds);
  // Both the data manager and the memory settings are handed over at construction, so they must be
  // complete by now. The settings struct stays ours and is freed right after.
  web_context = GObjectPtr<WebKitWebContext>::adopt(WEBKIT_WEB_CONTEXT(g_object_new(
      WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager, "memory-pressure-settings", pressure, nullptr)));
  webkit_memory_pressure_settings_free(pressure);
  webkit_web_context_set_cache_model(web_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // Done here so that the scheme is registered once per context and before any view can load an
  // app page.
  register_app_scheme(*this, web_context.get());
  return web_context.get();
}

// Builds the entry, its view and then its window, and starts the load last. The label and address
// are checked first, so a refused call leaves no window or entry behind.
Status App::create_window(const WindowConfig& config) {
  if (config.label.empty()) return make_error("window label is required");
  if (m_impl->find(config.label)) return make_error("a window labelled " + config.label + " already exists");
  auto url = resolve_page_url(config.url);
  if (!url) return make_error(url.error());

  auto entry = std::make_unique<WindowEntry>();
  entry->impl = m_impl.get();
  entry->label = config.label;
  // What the window is for is fixed here, by the address it is made with; it never changes.
  entry->kind = is_app_url(*url) ? PageKind::App : PageKind::Remote;
  // Must be set before attach_bridge, which writes the token into the relay script.
  entry->token = random_token();
  entry->resizable = config.resizable;
  entry->size = config.size;
  entry->min_size = config.min_size;

  WebKitWebContext* context = m_impl->ensure_web_context();
  // One content manager per window: the message handler it carries tells the bridge which window
  // called.
  entry->content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  // The view starts with a floating reference; the entry takes it, and the window's container adds
  // its own.
  entry->view = GObjectPtr<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", entry->content.get(), nullptr))));
  WebKitSettings* settings = webkit_web_view_get_settings(entry->view.get());
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // Decided once: whether the machine has a GPU does not change while the app runs.
  static const Compositing compositing = compositing_for();
  // Without a GPU render node, WebKit is kept from using accelerated compositing for this view.
  if (compositing == Compositing::Direct) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  // Must come before the load: the bridge scripts are injected at document start, and a page
  // already under way would miss them. The view hooks run here too, before the GTK window is
  // created.
  attach_bridge(*entry);
  for (auto& hook : m_impl->view_hooks) hook(*entry);

  entry->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(entry->window, config.title.c_str());
  gtk_window_set_decorated(entry->window, config.decorations ? TRUE : FALSE);
  gtk_window_set_default_size(entry->window, px(config.size.width), px(config.size.height));
  gtk_container_add(GTK_CONTAINER(entry->window), GTK_WIDGET(entry->view.get()));
  // Showing a window does not show its children, so the view is made visible now; the window
  // itself stays hidden until the end.
  gtk_widget_show(GTK_WIDGET(entry->view.get()));
  apply_geometry(*entry);
  if (config.always_on_top) gtk_window_set_keep_above(entry->window, TRUE);
  gtk_window_set_focus_on_map(entry->window, config.focus ? TRUE : FALSE);
  // An explicit position wins over centring; with neither, the window manager decides.
  if (config.position) {
    gtk_window_move(entry->window, px(config.position->x), px(config.position->y));
  } else if (config.center) {
    center_entry(*entry);
  }

  // Moving the unique_ptr into the map does not move the entry, so this address stays valid as
  // signal data until on_destroy frees it.
  WindowEntry* raw = entry.get();
  g_signal_connect(raw->window, "delete-event", G_CALLBACK(on_delete), raw);
  g_signal_connect(raw->window, "destroy", G_CALLBACK(on_destroy), raw);
  g_signal_connect(raw->view.get(), "button-press-event", G_CALLBACK(on_button_press), raw);
  g_signal_connect(raw->view.get(), "load-changed", G_CALLBACK(on_load_changed), raw);
  g_signal_connect(raw->view.get(), "web-process-terminated", G_CALLBACK(on_web_process_terminated), raw);
  // Must happen before the load: on_app_scheme_request looks for the requesting view in this map
  // and refuses app files to a view it cannot find there.
  m_impl->windows.emplace(config.label, std::move(entry));

  webkit_web_view_load_uri(raw->view.get(), url->c_str());
  // A window that starts hidden still loads its page and can be shown later by label.
  if (config.visible) {
    if (config.focus) {
      // Presenting also asks for the focus; a plain show leaves it where it is, together with the
      // focus-on-map setting above.
      gtk_window_present(raw->window);
    } else {
      gtk_widget_show(GTK_WIDGET(raw->window));
    }
  }
  return Status::success();
}

bool App::has_window(std::string_view label) const { return m_impl->find(label) != nullptr; }

std::vector<std::string> App::window_labels() const {
  std::vector<std::string> labels;
  for (const auto& [label, entry] : m_impl->windows) labels.push_back(label);
  return labels;
}

// Tells two cases apart: no value when the window does not exist, an empty string when it exists
// but its view has no address yet.
std::optional<std::string> App::page_url(std::string_view label) const {
  auto* entry = m_impl->find(label);
  if (!entry) return std::nullopt;
  const char* uri = webkit_web_view_get_uri(entry->view.get());
  return uri ? std::string(uri) : std::string();
}

// Declares "entry" in the calling method and returns an error from it when the label is unknown.
// It works in methods returning Status or Result alike, and can be used once per scope.
#define WITH_WINDOW(label)              \
  auto* entry = m_impl->find(label);    \
  if (entry == nullptr) return no_window(label)

Status App::show(std::string_view label) {
  WITH_WINDOW(label);
  gtk_widget_show(GTK_WIDGET(entry->window));
  return Status::success();
}

// The entry, view and page stay alive, so show brings the same page back.
Status App::hide(std::string_view label) {
  WITH_WINDOW(label);
  gtk_widget_hide(GTK_WIDGET(entry->window));
  return Status::success();
}

// Takes the same path as the user's close button, through on_delete, so a handler may still
// refuse. Success means the close was requested, not that the window is gone.
Status App::close(std::string_view label) {
  WITH_WINDOW(label);
  gtk_window_close(entry->window);
  return Status::success();
}

// Skips on_delete, so no handler can prevent it. on_destroy runs within this call and frees the
// entry, which must not be touched afterwards.
Status App::destroy(std::string_view label) {
  WITH_WINDOW(label);
  gtk_widget_destroy(GTK_WIDGET(entry->window));
  return Status::success();
}

// Presenting also shows a hidden window and restores a minimized one.
Status App::set_focus(std::string_view label) {
  WITH_WINDOW(label);
  gtk_window_present(entry->window);
  return Status::success();
}

Status App::minimize(std::string_view label) {
  WITH_WINDOW(label);
  gtk_window_iconify(entry->window);
  return Status::success();
}

Status App::unminimize(std::string_view label) {
  WITH_WINDOW(label);
  gtk_window_deiconify(entry->window);
  return Status::success();
}

Status App::toggle_maximize(std::string_view label) {
  WITH_WINDOW(label);
  if (gtk_window_is_maximized(entry->window)) {
    gtk_window_unmaximize(entry->window);
  } else {
    gtk_window_maximize(entry->window);
  }
  return Status::success();
}

Status App::set_always_on_top(std::string_view label, bool on) {
  WITH_WINDOW(label);
  gtk_window_set_keep_above(entry->window, on ? TRUE : FALSE);
  return Status::success();
}

Status App::set_resizable(std::string_view label, bool resizable) {
  WITH_WINDOW(label);
  entry->resizable = resizable;
  apply_geometry(*entry);
  return Status::success();
}

Status App::set_size(std::string_view label, LogicalSize size) {
  WITH_WINDOW(label);
  // Written as a negated "all in range" so that NaN is refused too, since every comparison with it
  // is false. The upper bound keeps px within int.
  if (!(size.width >= 1 && size.height >= 1 && size.width < 1e5 && size.height < 1e5)) {
    return make_error("invalid window size");
  }
  entry->size = size;
  apply_geometry(*entry);
  return Status::success();
}

Status App::set_min_size(std::string_view label, std::optional<LogicalSize> size) {
  WITH_WINDOW(label);
  // Zero is allowed here, unlike in set_size, and no value at all removes the minimum.
  if (size && !(size->width >= 0 && size->height >= 0 && size->width < 1e5 && size->height < 1e5)) {
    return make_error("invalid window size");
  }
  // Kept for a fixed-size window as well, where it takes effect once set_resizable makes the
  // window resizable.
  entry->min_size = size;
  apply_geometry(*entry);
  return Status::success();
}

Status App::set_position(std::string_view label, LogicalPosition position) {
  WITH_WINDOW(label);
  // NaN and infinity have no pixel value to round to; negative positions are accepted.
  if (!(std::isfinite(position.x) && std::isfinite(position.y))) return make_error("invalid window position");
  gtk_window_move(entry->window, px(position.x), px(position.y));
  return Status::success();
}

Status App::center(std::string_view label) {
  WITH_WINDOW(label);
  center_entry(*entry);
  return Status::success();
}

Status App::start_dragging(std::string_view label) {
  WITH_WINDOW(label);
  // GDK numbers buttons from 1, so 0 means no press has been recorded. The drag needs the button,
  // place and time of a real press, which on_button_press stored.
  if (entry->press_button == 0) return make_error("no pointer press to drag from");
  gtk_window_begin_move_drag(entry->window, static_cast<gint>(entry->press_button), px(entry->press_x),
                             px(entry->press_y), entry->press_time);
  return Status::success();
}

Result<bool> App::is_visible(std::string_view label) const {
  WITH_WINDOW(label);
  return gtk_widget_get_visible(GTK_WIDGET(entry->window)) != FALSE;
}

Result<bool> App::is_focused(std::string_view label) const {
  WITH_WINDOW(label);
  return gtk_window_is_active(entry->window) != FALSE;
}

Result<bool> App::is_minimized(std::string_view label) const {
  WITH_WINDOW(label);
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(entry->window));
  // A window that was never realized has no GdkWindow and so no state; it counts as not minimized.
  return gdk_window != nullptr && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

Result<bool> App::is_maximized(std::string_view label) const {
  WITH_WINDOW(label);
  return gtk_window_is_maximized(entry->window) != FALSE;
}

Result<bool> App::is_resizable(std::string_view label) const {
  WITH_WINDOW(label);
  return entry->resizable;
}

Result<LogicalSize> App::inner_size(std::string_view label) const {
  WITH_WINDOW(label);
  // Before the window is realized GTK has no actual size to report, so the requested one is
  // returned; afterwards the answer includes resizes made by the user.
  if (!gtk_widget_get_realized(GTK_WIDGET(entry->window))) return entry->size;
  int width = 0, height = 0;
  gtk_window_get_size(entry->window, &width, &height);
  return LogicalSize{static_cast<double>(width), static_cast<double>(height)};
}

Result<LogicalPosition> App::outer_position(std::string_view label) const {
  WITH_WINDOW(label);
  int x = 0, y = 0;
  gtk_window_get_position(entry->window, &x, &y);
  return LogicalPosition{static_cast<double>(x), static_cast<double>(y)};
}

Result<double> App::scale_factor(std::string_view label) const {
  WITH_WINDOW(label);
  // GTK 3 reports whole factors only, such as 1 or 2.
  return static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(entry->window)));
}

#undef WITH_WINDOW

}  // namespace orvane::shell
