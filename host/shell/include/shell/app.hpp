#pragma once
// The desktop shell: windows and web views by label, the app scheme that serves the embedded
// interface, the command bridge, events, managed state, plug-ins and the event loop.
//
// This header carries no GTK or WebKit type, so the program's own code (host/src, host/services)
// builds and tests without a display. Everything that touches a window runs on the main thread:
// call window operations from the main thread (in-place command bodies, handlers, the setup hook) or
// hand them there with `App::post`.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app_dirs.hpp"
#include "core/command.hpp"
#include "core/result.hpp"
#include "shell/capabilities.hpp"
#include "shell/state.hpp"

namespace orvane::shell {

struct AppInfo {
  std::string product_name;  // window titles and the name the app plug-in reports
  std::string version;
  std::string identifier;  // names the application directories
};

using orvane::AppDirs;

// One file of the embedded interface, ready to send.
struct ServedAsset {
  std::string bytes;
  std::string mime_type;
};
// Answers the file for a request path ("/index.html?x=1#y"); the fallback page included.
using AssetResolver = std::function<std::optional<ServedAsset>(std::string_view request_path)>;

// What the start-up thread builds before the application exists.
struct Context {
  AppInfo info;
  AppDirs dirs;  // resolved by the program (core/app_dirs.hpp); empty when they could not be
  CapabilitySet capabilities = CapabilitySet::standard();
  AssetResolver assets;
  // Sent as Content-Security-Policy with every answer of the app scheme (content_policy.hpp).
  std::string content_policy;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
};
struct LogicalPosition {
  double x = 0;
  double y = 0;
};

struct WindowConfig {
  std::string label;
  std::string url = "index.html";  // a path of the app, or an http(s) address (a remote page)
  std::string title;
  LogicalSize size{800, 600};
  std::optional<LogicalSize> min_size;
  std::optional<LogicalPosition> position;
  bool resizable = true;
  bool center = false;
  bool visible = true;
  bool focus = true;
  bool always_on_top = false;
  bool decorations = true;
};

// Web data of this process's web views; set before the first window exists.
struct WebDataConfig {
  std::optional<std::filesystem::path> directory;  // none: the app's own data and cache directories
  bool ephemeral = false;                          // keep nothing (cookies, web storage) after the process
};

struct WindowEvent {
  enum class Kind { CloseRequested, Destroyed };
  Kind kind;
  void prevent_close() { close_prevented = true; }
  bool close_prevented = false;
};

struct RunEvent {
  enum class Kind { ExitRequested, Reopen };
  Kind kind;
  std::optional<int> exit_code;  // ExitRequested: none when the last window closed
  void prevent_exit() { exit_prevented = true; }
  bool exit_prevented = false;
};

class App;
using WindowEventHandler = std::function<void(App&, const std::string& label, WindowEvent&)>;
using RunEventHandler = std::function<void(App&, RunEvent&)>;
using SetupHook = std::function<Status(App&)>;

// A plug-in defines its "plugin:<name>|<command>" commands on the plug-in table once the app
// exists. Its bodies capture the App& they are given; they run only while the app runs.
struct Plugin {
  std::string name;
  std::function<void(App&, CommandTable&)> install;
};

class App {
 public:
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const Context& context() const;
  const AppDirs& dirs() const;
  StateRegistry& state();
  CommandTable& commands();  // the program's own commands
  CommandTable& plugins();   // "plugin:*" commands, checked against the capability set first

  // Runs the setup hook and then the event loop until the app exits; answers the exit code. A setup
  // error writes "Failed to setup app: <error>" to standard error and answers 1.
  int run(RunEventHandler on_run_event);

  // ---- Event loop ----
  static bool on_main_thread();
  // Runs `work` on the main thread, later, from any thread.
  static void post(std::function<void()> work);
  // Runs `work` on the main thread after `delay_ms`.
  static void post_delayed(unsigned delay_ms, std::function<void()> work);
  // Ends the event loop with `code`; an exit with a code is never refused.
  void exit(int code);
  // Asks to exit without a code, as the shell does when the last window has closed; the run-event
  // handler may refuse it.
  void request_exit();
  // Ends the event loop and starts the program again once it has been torn down.
  void restart();
  bool restart_requested() const;
  std::vector<std::string> argv() const;

  // ---- Windows (main thread) ----
  Status configure_web_data(WebDataConfig config);
  Status create_window(const WindowConfig& config);
  bool has_window(std::string_view label) const;
  std::vector<std::string> window_labels() const;
  Status show(std::string_view label);
  Status hide(std::string_view label);
  Status close(std::string_view label);  // a close request, as the close button makes
  Status destroy(std::string_view label);
  Status set_focus(std::string_view label);
  Status minimize(std::string_view label);
  Status unminimize(std::string_view label);
  Status toggle_maximize(std::string_view label);
  Status set_always_on_top(std::string_view label, bool on);
  Status set_resizable(std::string_view label, bool resizable);
  Status set_size(std::string_view label, LogicalSize size);
  Status set_min_size(std::string_view label, std::optional<LogicalSize> size);
  Status set_position(std::string_view label, LogicalPosition position);
  Status center(std::string_view label);
  Status start_dragging(std::string_view label);
  Result<bool> is_visible(std::string_view label) const;
  Result<bool> is_focused(std::string_view label) const;
  Result<bool> is_minimized(std::string_view label) const;
  Result<bool> is_maximized(std::string_view label) const;
  Result<bool> is_resizable(std::string_view label) const;
  Result<LogicalSize> inner_size(std::string_view label) const;
  Result<LogicalPosition> outer_position(std::string_view label) const;
  Result<double> scale_factor(std::string_view label) const;
  std::optional<std::string> page_url(std::string_view label) const;
  // Asks the desktop to bring the app forward (un-hide); Linux has no hidden-app state.
  void present();

  // ---- Events (main thread) ----
  // To every window showing a page of the app.
  void emit(std::string_view event, const Json& payload, std::string_view source_label = "");
  // To the window `target` only; nothing happens when it does not exist.
  void emit_to(std::string_view target, std::string_view event, const Json& payload,
               std::string_view source_label = "");

  struct Impl;

 private:
  friend class Builder;
  explicit App(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

// Assembles the application in a fixed order: managed state, handlers, plug-ins, the command table
// and the setup hook; `build` then makes the App from them and the context.
class Builder {
 public:
  Builder();
  ~Builder();

  template <class T>
  Builder& manage(std::shared_ptr<T> value) {
    m_state->manage(std::move(value));
    return *this;
  }
  Builder& on_window_event(WindowEventHandler handler);
  Builder& plugin(Plugin plugin);
  Builder& invoke_handler(std::shared_ptr<CommandTable> table);
  Builder& setup(SetupHook hook);
  Builder& args(int argc, char** argv);

  // Initialises GTK and makes the application. Fails without a display.
  Result<std::unique_ptr<App>> build(Context context);

 private:
  std::shared_ptr<StateRegistry> m_state;
  std::vector<WindowEventHandler> m_window_handlers;
  std::vector<Plugin> m_plugins;
  std::shared_ptr<CommandTable> m_commands;
  SetupHook m_setup;
  std::vector<std::string> m_argv;
};

// Replaces the running program with a fresh copy of itself (after `App::restart`). Answers only on
// failure.
Status exec_self(const std::vector<std::string>& argv);

}  // namespace orvane::shell
