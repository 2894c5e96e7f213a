// Start-up: the order in which the application is assembled, the start-up thread that builds the
// context, the setup hook, and the handlers that decide when the process may end.

#include "app/run.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include <spdlog/spdlog.h>

#include "app/context.hpp"
#include "app/hooks.hpp"
#include "app/main_window.hpp"
#include "core/app_dirs.hpp"
#include "config/app_config.hpp"
#include "instances/instances.hpp"
#include "logging/logging.hpp"
#include "shell/plugins.hpp"
#include "shell/render_path.hpp"

namespace orvane::app {

namespace {

constexpr std::size_t kStartupStackBytes = 8 * 1024 * 1024;

struct ContextJob {
  std::optional<shell::Context> context;
  std::string failure;
};

void* build_context_thread(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->context = build_context();
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown error";
  }
  return nullptr;
}

// The context is large generated data; it is built on a thread of its own with a big stack and
// joined before the application is built.
shell::Context build_context_on_startup_thread() {
  ContextJob job;
  pthread_attr_t attr;
  pthread_t thread;
  bool created = pthread_attr_init(&attr) == 0 && pthread_attr_setstacksize(&attr, kStartupStackBytes) == 0 &&
                 pthread_create(&thread, &attr, build_context_thread, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!created) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
    std::exit(101);
  }
  pthread_join(thread, nullptr);
  if (!job.context) {
    std::fprintf(stderr, "the generated context failed during creation: %s\n", job.failure.c_str());
    std::exit(101);
  }
  return std::move(*job.context);
}

bool is_popup_label(const std::string& label) {
  return label.starts_with("modal-") || label == "message-attention-popup";
}

Status install_last_window_close_guard() {
  // The shell never ends the app when its last window closes; it asks to exit without a code and
  // the run-event handler decides. What is left to check is that set-up runs on the main thread.
  if (!shell::App::on_main_thread()) return make_error("main thread marker unavailable");
  return Status::success();
}

}  // namespace

AppInstanceProfile AppEnv::profile() const {
  if (instances) {
    if (auto profile = instances->current_profile()) return *profile;
  }
  return AppInstanceProfile{"default", std::nullopt, std::nullopt};
}

int run(int argc, char** argv) {
  // A harness that reads our output line by line must see each line as it is written.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // Lines written before the log file exists are redacted like every later one.
  logging::install_early_logging();
  // Before any thread starts and before the first web view.
  shell::prefer_cpu_rendering_without_gpu();
  shell::leave_memory_checks_to_web_processes();

  // The application directories come first: the commands, the setup hook and the shell all use
  // them. Without them the app still starts far enough to report why in the setup hook.
  auto env = std::make_shared<AppEnv>();
  if (auto dirs = resolve_app_dirs(config::app_config().identifier)) {
    env->dirs = *dirs;
  } else {
    env->dirs_error = dirs.error();
  }
  auto hooks = std::make_shared<AppHooks>();
  install_area_hooks(*hooks);
  env->instances = std::make_shared<AppInstanceRegistry>();
  auto app_ref = std::make_shared<shell::App*>(nullptr);

  // 1-2. The builder and the close-behaviour flag.
  shell::Builder builder;
  builder.args(argc, argv);
  auto close_behavior = std::make_shared<MainWindowCloseBehaviorState>();
  builder.manage(close_behavior);

  // 3. Close requests: the popups always close; the main window hides instead when the user chose so.
  // A main window that really closes takes the app with it, even while other windows (the sign-in
  // window's children) are still open: the app asks to exit without a code, which the run-event
  // handler lets through because hide on close is off.
  builder.on_window_event([close_behavior](shell::App& app, const std::string& label, shell::WindowEvent& event) {
    if (is_popup_label(label) || event.kind != shell::WindowEvent::Kind::CloseRequested) return;
    if (!hide_on_close(*close_behavior)) {
      if (label == kMainWindowLabel) app.request_exit();
      return;
    }
    event.prevent_close();
    (void)app.hide(label);
  });

  // 4. Plug-ins: the shell's own areas, then dialog, fs, notification, opener, process, updater.
  for (auto plugin : {shell::window_plugin(), shell::webview_plugin(), shell::event_plugin(), shell::app_plugin(),
                      shell::path_plugin()}) {
    builder.plugin(std::move(plugin));
  }
  for (auto* plugin : {&hooks->dialog, &hooks->fs, &hooks->notification, &hooks->opener}) {
    builder.plugin(*plugin);
  }
  builder.plugin(shell::process_plugin());

  // 6. The command table: every command of the list, each registered once by the app or an area.
  auto table = std::make_shared<CommandTable>();
  register_commands(*table, *env, *hooks, app_ref, close_behavior);
  builder.invoke_handler(table);

  // 7. The setup hook, registered last.
  builder.setup([env, hooks](shell::App& app) -> Status {
    // 1-2. The instance slot.
    Result<std::filesystem::path> data_dir = app.dirs().data;
    if (env->dirs_error) data_dir = make_error(*env->dirs_error);
    auto slot = AppInstanceState::acquire(data_dir);
    if (!slot) return make_error(slot.error());
    env->instances->manage(std::move(slot.value()));
    AppInstanceProfile profile = env->profile();

    // 3. Legacy cache clean-up; its outcome does not matter.
    hooks->cleanup_legacy_conversation_cache(*env);

    // 4-5. The main window, then the saved home size for a session that signs in by itself.
    if (Status created = create_main_window(app, profile); !created) return created;
    StorageLookup lookup = hooks->storage(*env);
    apply_early_main_window_size_restore(app, lookup, profile.is_default());

    // 6-8. Last-window guard, notification delegate, tray.
    if (Status guard = install_last_window_close_guard(); !guard) return guard;
    if (Status delegate = hooks->install_notification_delegate(app, *env); !delegate) return delegate;
    if (Status tray = hooks->create_tray(app, *env); !tray) return tray;

    // 9. The log outputs (standard output and orvane.log) and the page's log command.
    if (Status logs = logging::init_logging(app.dirs().log); !logs) return logs;
    shell::log_plugin().install(app, app.plugins());
    spdlog::info("Orvane {} started as instance {}", app.context().info.version, profile.id);
    return Status::success();
  });

  // 8. The context, on its own start-up thread.
  shell::Context context = build_context_on_startup_thread();
  context.dirs = env->dirs;

  // 9. The application.
  auto built = builder.build(std::move(context));
  if (!built) {
    std::fprintf(stderr, "error while building the application: %s\n", built.error().c_str());
    return 101;
  }
  std::unique_ptr<shell::App> app = std::move(built.value());
  *app_ref = app.get();
  env->app = app.get();

  // 10. The event loop.
  int code = app->run([close_behavior](shell::App& running, shell::RunEvent& event) {
    switch (event.kind) {
      case shell::RunEvent::Kind::ExitRequested:
        // Only the code-less request (the last window went away) may be refused.
        if (!event.exit_code && hide_on_close(*close_behavior)) event.prevent_exit();
        break;
      case shell::RunEvent::Kind::Reopen: {
        bool any_visible = false;
        for (const auto& label : running.window_labels()) {
          auto visible = running.is_visible(label);
          any_visible = any_visible || (visible && visible.value());
        }
        if (!any_visible) show_main_window(running);
        break;
      }
    }
  });
  bool restart = app->restart_requested();
  std::vector<std::string> args = app->argv();
  *app_ref = nullptr;
  env->app = nullptr;
  app.reset();
  for (const auto& finish : hooks->at_exit) finish();
  if (restart) {
    spdlog::info("restarting");
    spdlog::shutdown();
    Status status = shell::exec_self(args);
    std::fprintf(stderr, "%s\n", status.error().c_str());
    return 1;
  }
  spdlog::shutdown();
  return code;
}

}  // namespace orvane::app
