// The application object, its builder and the event loop.

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include <glib-unix.h>
#include <spdlog/spdlog.h>

#include "shell/bridge_protocol.hpp"
#include "shell/internal.hpp"

namespace orvane::shell {

namespace {

// Recorded in build() and compared in on_main_thread(). Before that it holds the id that belongs
// to no running thread, so the check answers false.
std::thread::id g_main_thread;
// Borrowed, not owned: build() sets it and ~App() clears it.
App::Impl* g_current = nullptr;

struct Posted {
  std::function<void()> work;
};

// The caller is GLib's C loop, so a std::exception is caught and logged here and the loop goes on
// with the next job. G_SOURCE_REMOVE makes each job run once.
gboolean run_posted(gpointer data) {
  auto* posted = static_cast<Posted*>(data);
  try {
    posted->work();
  } catch (const std::exception& e) {
    spdlog::error("main-loop job failed: {}", e.what());
  }
  return G_SOURCE_REMOVE;
}

// GLib calls this when it drops the source, whether or not the job ran, so run_posted must not
// delete the job as well.
void free_posted(gpointer data) { delete static_cast<Posted*>(data); }

// The desktop session ending (or Ctrl-C in a terminal) ends the app in order, so that the web views
// write out what they keep.
gboolean on_terminate_signal(gpointer data) {
  auto* impl = static_cast<App::Impl*>(data);
  spdlog::info("termination signal received; exiting");
  impl->self->exit(0);
  // Keeps the source installed, so that the g_source_remove() calls in run() still find their ids.
  return G_SOURCE_CONTINUE;
}

}  // namespace

App::Impl* current_app() { return g_current; }
void set_current_app(App::Impl* impl) { g_current = impl; }

// ---- Builder ----

Builder::Builder() : m_state(std::make_shared<StateRegistry>()) {}
Builder::~Builder() = default;

Builder& Builder::on_window_event(WindowEventHandler handler) {
  m_window_handlers.push_back(std::move(handler));
  return *this;
}

Builder& Builder::plugin(Plugin plugin) {
  m_plugins.push_back(std::move(plugin));
  return *this;
}

// The last table given wins. With none, or a null one, build() supplies an empty table, which lets
// commands() dereference it.
Builder& Builder::invoke_handler(std::shared_ptr<CommandTable> table) {
  m_commands = std::move(table);
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  m_setup = std::move(hook);
  return *this;
}

Builder& Builder::args(int argc, char** argv) {
  m_argv.assign(argv, argv + argc);
  return *this;
}

// Handlers, setup hook and arguments are moved out, so a builder serves for one App; the state
// registry and command table are shared instead.
Result<std::unique_ptr<App>> Builder::build(Context context) {
  if (!gtk_init_check(nullptr, nullptr)) return make_error("cannot open the display");
  g_main_thread = std::this_thread::get_id();
  g_set_application_name(context.info.product_name.c_str());

  auto impl = std::make_unique<App::Impl>();
  // Has to precede the next line, which moves the context away.
  impl->dirs = context.dirs;
  impl->context = std::move(context);
  impl->state = m_state;
  impl->commands = m_commands ? m_commands : std::make_shared<CommandTable>();
  impl->window_handlers = std::move(m_window_handlers);
  impl->setup = std::move(m_setup);
  impl->argv = std::move(m_argv);
  // Ownership moves into the App, but the Impl stays at the same address, so this pointer remains
  // valid.
  App::Impl* raw = impl.get();
  std::unique_ptr<App> app(new App(std::move(impl)));
  raw->self = app.get();
  // Comes before the plug-ins, whose install code can then already use current_app().
  set_current_app(raw);
  for (auto& plugin : m_plugins) plugin.install(*app, raw->plugins);
  return app;
}

// ---- App ----

App::App(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

App::~App() {
  // Set first, so that a request_exit() arriving while the windows go away returns at once.
  m_impl->tearing_down = true;
  // Destroying a window removes it from the map (the "destroy" handler), so take the labels first.
  for (const auto& label : window_labels()) {
    if (auto* entry = m_impl->find(label)) gtk_widget_destroy(GTK_WIDGET(entry->window));
  }
  m_impl->web_context.reset();
  m_impl->loop.reset();
  // Cleared only if it still points here; an App built later keeps its registration.
  if (current_app() == m_impl.get()) set_current_app(nullptr);
}

const Context& App::context() const { return m_impl->context; }
const AppDirs& App::dirs() const { return m_impl->dirs; }
StateRegistry& App::state() { return *m_impl->state; }
CommandTable& App::commands() { return *m_impl->commands; }
CommandTable& App::plugins() { return m_impl->plugins; }
std::vector<std::string> App::argv() const { return m_impl->argv; }
bool App::restart_requested() const { return m_impl->restart; }

int App::run(RunEventHandler on_run_event) {
  // Stored before the setup hook runs, so an exit() called from there still reaches the handler.
  m_impl->run_handler = std::move(on_run_event);
  if (m_impl->setup) {
    Status status = m_impl->setup(*this);
    if (!status) {
      std::fprintf(stderr, "Failed to setup app: %s\n", status.error().c_str());
      std::fflush(stderr);
      return 1;
    }
  }
  // The hook may already have ended the app: after exit(3) there, no loop exists to quit, and 3 is
  // returned here without starting one.
  if (m_impl->exiting) return m_impl->exit_code;
  m_impl->loop = MainLoopPtr::adopt(g_main_loop_new(nullptr, FALSE));
  // GLib runs these callbacks from the main loop rather than in signal context, so they may log
  // and call exit().
  guint signals[] = {g_unix_signal_add(SIGTERM, on_terminate_signal, m_impl.get()),
                     g_unix_signal_add(SIGINT, on_terminate_signal, m_impl.get()),
                     g_unix_signal_add(SIGHUP, on_terminate_signal, m_impl.get())};
  g_main_loop_run(m_impl->loop.get());
  for (guint id : signals) g_source_remove(id);
  return m_impl->exit_code;
}

bool App::on_main_thread() { return std::this_thread::get_id() == g_main_thread; }

void App::post(std::function<void()> work) {
  // Default priority puts jobs ahead of GTK's redraws, which run at idle priority. The work never
  // runs inside this call, even on the main thread.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new Posted{std::move(work)}, free_posted);
}

void App::post_delayed(unsigned delay_ms, std::function<void()> work) {
  g_timeout_add_full(G_PRIORITY_DEFAULT, delay_ms, run_posted, new Posted{std::move(work)}, free_posted);
}

void App::Impl::finish_exit(int code) {
  // The first exit settles the code: exit(2) followed by exit(0) still ends with 2.
  if (exiting) return;
  exiting = true;
  exit_code = code;
  if (loop) g_main_loop_quit(loop.get());
}

void App::exit(int code) {
  // An exit with a code always proceeds; the handler only hears of it.
  RunEvent event{RunEvent::Kind::ExitRequested, code};
  if (m_impl->run_handler && !m_impl->exiting) m_impl->run_handler(*this, event);
  m_impl->finish_exit(code);
}

void App::request_exit() {
  // Unlike exit(), this can be refused: the handler gets an event without a code and may set
  // exit_prevented. Without a handler the app exits with 0.
  if (m_impl->exiting || m_impl->tearing_down) return;
  RunEvent event{RunEvent::Kind::ExitRequested, std::nullopt};
  if (m_impl->run_handler) m_impl->run_handler(*this, event);
  if (event.exit_prevented) {
    spdlog::info("exit request refused; the app keeps running");
    return;
  }
  m_impl->finish_exit(0);
}

void App::restart() {
  // Only a flag for restart_requested(); the process itself is replaced by exec_self().
  m_impl->restart = true;
  exit(0);
}

void App::present() {
  // X11 and Wayland have no application-wide hidden state to leave; showing a window is enough.
}

void App::emit(std::string_view event, const Json& payload, std::string_view source_label) {
  // Built once, as the same text goes to every window.
  std::string script = event_dispatch_script(event, payload, source_label);
  for (auto& [label, entry] : m_impl->windows) m_impl->evaluate(*entry, script);
}

void App::emit_to(std::string_view target, std::string_view event, const Json& payload,
                  std::string_view source_label) {
  // An unknown label drops the event silently.
  if (auto* entry = m_impl->find(target)) m_impl->evaluate(*entry, event_dispatch_script(event, payload, source_label));
}

void App::Impl::evaluate(WindowEntry& entry, const std::string& script) {
  // Only pages of the app carry the bridge; a remote page could define the same global name and
  // would then read every event, so it gets none.
  if (!shows_app_page(entry)) return;
  // No callback is passed, so the script's result and any error in it are not reported back.
  webkit_web_view_evaluate_javascript(entry.view.get(), script.data(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

void App::Impl::dispatch_window_event(const std::string& label, WindowEvent& event) {
  // Handlers run in the order they were added and share one event object, so a later one sees what
  // an earlier one changed.
  for (auto& handler : window_handlers) handler(*self, label, event);
}

Status exec_self(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers borrow from argv, which outlives the call; execv needs the null entry at the end.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execv("/proc/self/exe", args.data());
  // Reached only on failure, since a successful execv does not return and runs no destructors.
  return make_error(std::string("restart failed: ") + std::strerror(errno));
}

}  // namespace orvane::shell
