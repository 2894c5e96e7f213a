#pragma once
// Private to the shell's GTK/WebKit files.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/app.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/worker_pool.hpp"

namespace orvane::shell {

// What a window was made to show. An app window shows pages of the app scheme and nothing else; a
// remote window (an agreement page) shows a remote page, gets no bridge and never reaches the app.
enum class PageKind { App, Remote };

struct WindowEntry {
  App::Impl* impl = nullptr;
  std::string label;
  PageKind kind = PageKind::App;
  GtkWindow* window = nullptr;  // owned by GTK as a toplevel; it goes with its "destroy"
  GObjectPtr<WebKitWebView> view;
  GObjectPtr<WebKitUserContentManager> content;
  std::string token;  // proves that a message came from the injected bridge
  bool resizable = true;
  LogicalSize size;
  std::optional<LogicalSize> min_size;
  // The last button press on the page, for start_dragging.
  guint press_button = 0;
  double press_x = 0, press_y = 0;
  guint32 press_time = 0;
  bool test_script_started = false;
};

struct App::Impl {
  App* self = nullptr;
  Context context;
  AppDirs dirs;
  std::shared_ptr<StateRegistry> state;
  std::shared_ptr<CommandTable> commands;
  CommandTable plugins;
  std::vector<WindowEventHandler> window_handlers;
  SetupHook setup;
  RunEventHandler run_handler;
  std::vector<std::string> argv;

  WebDataConfig web_data;
  GObjectPtr<WebKitWebContext> web_context;
  std::map<std::string, std::unique_ptr<WindowEntry>, std::less<>> windows;
  // Run on every new web view before its page loads (the desktop's page policies).
  std::vector<std::function<void(WindowEntry&)>> view_hooks;

  MainLoopPtr loop;
  int exit_code = 0;
  bool exiting = false;
  bool restart = false;
  bool tearing_down = false;
  // Task bodies often wait on the network or the disk: enough threads that a few slow ones do not
  // hold up the rest.
  WorkerPool tasks{std::max(8u, std::thread::hardware_concurrency())};

  WindowEntry* find(std::string_view label) const;
  WebKitWebContext* ensure_web_context();
  void finish_exit(int code);
  void dispatch_window_event(const std::string& label, WindowEvent& event);
  void handle_bridge_message(WindowEntry& entry, JSCValue* value, WebKitScriptMessageReply* reply);
  void evaluate(WindowEntry& entry, const std::string& script);
};

// webview.cpp
void attach_bridge(WindowEntry& entry);
// True when the window was made for app pages and its main frame shows one now.
bool shows_app_page(const WindowEntry& entry);
void register_app_scheme(App::Impl& impl, WebKitWebContext* context);
// test_hooks.cpp (no-ops unless the build has ORVANE_TEST_HOOKS)
void add_test_page_scripts(WindowEntry& entry);  // with the bridge, into app windows only
void on_page_loaded(WindowEntry& entry);

// The app whose event loop runs in this process; read on the main thread only.
App::Impl* current_app();
void set_current_app(App::Impl* impl);

}  // namespace orvane::shell
