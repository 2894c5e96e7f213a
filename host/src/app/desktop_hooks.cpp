// The desktop on GTK: the port the commands use, filled with the shell's desktop layer.


#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

#include <spdlog/spdlog.h>

#include "app/hooks.hpp"
#include "desktop/commands.hpp"
#include "desktop/tray_text.hpp"
#include "shell/desktop/desktop.hpp"

namespace orvane {

namespace {

namespace sd = shell::desktop;
using desktop::DesktopPort;

// Limits the probe itself; callers of `notification_server` bring their own, separate wait.
constexpr std::chrono::milliseconds kProbeTimeout{5000};

// Carries the desktop commands' calls to the shell's desktop layer. Badge updates and
// notifications may come from another thread and are posted to the main thread, while the
// notification server is probed on a thread of its own.
class GtkDesktopPort final : public DesktopPort {
 public:
  std::unique_ptr<sd::StatusIcon> tray;  // main thread
  std::string launcher_uri;

  bool has_tray() override { return tray != nullptr; }
  // The three tray setters dereference `tray`, so they may be called only while `has_tray()` is
  // true.
  Status set_tray_title(const std::string& title) override { return tray->set_title(title); }
  Status set_tray_tooltip(const std::string& tooltip) override { return tray->set_tooltip(tooltip); }
  Status set_tray_icon_visible(bool visible) override { return tray->set_icon_visible(visible); }

  Status set_dock_badge(std::int64_t count) override {
    // Holds copies of the URI and count, since a posted call can run after `set_dock_badge` has
    // returned. A failed send is therefore only logged, and success means the update was sent or
    // queued.
    auto send = [uri = launcher_uri, count] {
      if (Status sent = sd::send_launcher_entry_count(uri, count); !sent) spdlog::info("{}", sent.error());
    };
    if (shell::App::on_main_thread()) {
      send();
    } else {
      shell::App::post(send);
    }
    return Status::success();
  }

  // Starts the one probe of the notification server (from the setup hook, or the first use).
  void start_probe() {
    // The detached thread captures the promise and not `this`, so it can finish even if the port
    // is gone. `m_server` is set inside the `call_once`, so whoever returns from `start_probe`
    // finds a valid future.
    std::call_once(m_probe_once, [this] {
      auto promise = std::make_shared<std::promise<desktop::NotificationServer>>();
      m_server = promise->get_future().share();
      std::thread([promise] {
        sd::NotificationServerInfo info = sd::probe_notification_server(kProbeTimeout);
        promise->set_value(desktop::NotificationServer{info.available, info.name, info.capabilities});
      }).detach();
    });
  }

  std::optional<desktop::NotificationServer> notification_server(std::chrono::milliseconds wait) override {
    start_probe();
    // Nullopt means "no answer yet", not "no server". If the probe takes 3 s, a call waiting 1 s
    // gets nullopt and a call made after the answer gets it at once; the shared future can be read
    // repeatedly.
    if (m_server.wait_for(wait) != std::future_status::ready) return std::nullopt;
    return m_server.get();
  }

  Result<std::optional<bool>> show_notification(const desktop::NotificationRequest& request,
                                                std::chrono::milliseconds wait) override {
    sd::NotificationContent content{request.id, request.title, request.body, request.play_sound};
    // On the main thread the call must be direct: waiting here for a posted job would block the
    // very thread that has to run it.
    if (shell::App::on_main_thread()) return std::optional<bool>(sd::show_notification(content));
    // Shared with the posted job, so a job that runs after the time-out still has a promise to
    // set.
    auto done = std::make_shared<std::promise<bool>>();
    auto answer = done->get_future();
    shell::App::post([content, done] { done->set_value(sd::show_notification(content)); });
    // On time-out the answer is dropped; the notification may still show.
    if (answer.wait_for(wait) != std::future_status::ready) return std::optional<bool>();
    return std::optional<bool>(answer.get());
  }

  Result<std::optional<int>> run_program(const std::vector<std::string>& argv,
                                         std::chrono::milliseconds timeout) override {
    return desktop::run_program(argv, timeout);
  }
  Status launch_program(const std::vector<std::string>& argv) override { return desktop::launch_program(argv); }
  std::optional<std::vector<std::string>> settings_program(desktop::SettingsPane pane) override {
    return desktop::settings_program_for(pane);
  }
  bool media_device_present(desktop::MediaKind kind) override { return m_devices.present(kind); }
  Status open_uri(const std::string& uri) override { return sd::open_with_system_handler(uri); }

 private:
  std::once_flag m_probe_once;
  std::shared_future<desktop::NotificationServer> m_server;
  desktop::MediaDevices m_devices{"/dev"};
};

// State shared by all the desktop hooks. `port` is declared before `services` because `services`
// is constructed from it.
struct DesktopRuntime {
  GtkDesktopPort port;
  desktop::DesktopServices services{port};
  std::once_flag bound;

  // Binds what only the built app knows; the first plug-in installed does it.
  void bind(shell::App& app) {
    // Later calls do nothing, so every hook can bind without knowing which runs first.
    // `capabilities` points into the app's context, which must therefore outlive its use.
    std::call_once(bound, [&] {
      services.files = std::make_shared<desktop::FileScope>(app.dirs().cache);
      services.capabilities = &app.context().capabilities;
      services.app_name = app.context().info.product_name;
      port.launcher_uri = "application://" + app.context().info.identifier + ".desktop";
    });
  }
};

bool mock_capture_devices() {
#ifdef ORVANE_TEST_HOOKS
  // Only the exact value "1" turns the mock on; "true" or an unset variable does not. Without
  // ORVANE_TEST_HOOKS the environment is not read.
  const char* mock = std::getenv("ORVANE_TEST_MOCK_CAPTURE");
  return mock != nullptr && std::string_view(mock) == "1";
#else
  return false;
#endif
}

// The results of the window calls are dropped, so one failing step does not keep the later ones
// from running.
void show_main(shell::App& app) {
  constexpr const char* kMain = "main";
  app.present();
  if (!app.has_window(kMain)) return;
  (void)app.show(kMain);
  (void)app.unminimize(kMain);
  (void)app.set_focus(kMain);
}

}  // namespace

void app::install_desktop_hooks(app::AppHooks& hooks) {
  // Each hook below captures this pointer by value, so the runtime lives as long as the last of
  // them.
  auto rt = std::make_shared<DesktopRuntime>();

  hooks.dialog = sd::dialog_plugin([rt](const std::string& label, const std::string& path) {
    // `files` is null until a hook has bound the app, and the dialog hook does not bind; a path
    // picked before then is not granted.
    if (rt->services.files) rt->services.files->grant(label, path);
  });
  hooks.fs = shell::Plugin{"fs", [rt](shell::App& app, CommandTable& table) {
                             rt->bind(app);
                             desktop::install_fs_plugin(table, rt->services);
                           }};
  hooks.notification = shell::Plugin{"notification", [rt](shell::App& app, CommandTable& table) {
                                       rt->bind(app);
                                       desktop::install_notification_plugin(table, rt->services);
                                     }};
  hooks.opener = shell::Plugin{"opener", [rt](shell::App& app, CommandTable& table) {
                                 rt->bind(app);
                                 desktop::install_opener_plugin(table, rt->services);
                                 // The link clicks that leave the web view go through the same scope
                                 // as open_url.
                                 sd::PagePolicies policies;
                                 policies.open_external = [rt](const std::string& url) {
                                   // A URL outside the capability scope is dropped without a
                                   // message; a failure to open an allowed one is only logged.
                                   if (!desktop::opener_url_allowed(*rt->services.capabilities, url)) return;
                                   if (Status opened = sd::open_with_system_handler(url); !opened) {
                                     spdlog::info("{}", opened.error());
                                   }
                                 };
                                 policies.mock_capture_devices = mock_capture_devices();
                                 sd::install_page_policies(app, std::move(policies));
                               }};

  // Does not bind, as no built app is passed in; the services are handed over by reference and
  // `bind` fills in the rest.
  hooks.commands.push_back(
      [rt](CommandTable& table, app::AppEnv&) { desktop::register_desktop(table, rt->services); });

  hooks.install_notification_delegate = [rt](shell::App& app, app::AppEnv&) -> Status {
    rt->bind(app);
    // Whether a notification server answers is asked once, off the main thread, from now on.
    rt->port.start_probe();
    return sd::init_notifications(app.context().info.product_name);
  };

  hooks.create_tray = [rt](shell::App& app, app::AppEnv&) -> Status {
    rt->bind(app);
    sd::StatusIconOptions options;
    options.id = desktop::kTrayId;
    options.tooltip = desktop::kTrayTooltip;
    options.show_label = "显示主窗口";
    options.quit_label = "退出";
    options.icon_dir = app.dirs().data / "tray";
    // The callbacks hold `app` by reference, so the app must outlive the icon, which `port.tray`
    // owns.
    options.on_show = [&app] { show_main(app); };
    // Quitting from the tray always ends the app, whatever the close behaviour.
    options.on_quit = [&app] { app.exit(0); };
    options.on_hover = [&app](std::string_view phase, const sd::TrayHoverRect& rect) {
      Json payload{{"phase", std::string(phase)},
                   {"rect", {{"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}}}};
      app.emit_to("main", "bv:tray-hover-state", payload);
    };
    auto icon = sd::create_status_icon(options);
    // On failure `port.tray` stays null, so `has_tray()` keeps answering false.
    if (!icon) return make_error(icon.error());
    rt->port.tray = std::move(icon.value());
    return Status::success();
  };
}

}  // namespace orvane
