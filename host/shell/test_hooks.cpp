// Test-only hooks that let the native smoke run drive real pages. Built only with ORVANE_TEST_HOOKS
// (development and test builds); a release build compiles the empty function at the bottom.
//
//   ORVANE_TEST_SCRIPT=<file>  once the main window's app page has loaded, the file's text runs as
//                              the body of an async function in that page; its result (or error)
//                              is logged as "[test-hook] result <value>" / "[test-hook] error <text>".
//   ORVANE_TEST_WINDOW_SCRIPT=<label>=<file>
//                              the same for the first app page of the window <label> (a child window
//                              such as "modal-settings"), logged as "[test-hook] <label> result <value>"
//                              / "[test-hook] <label> error <text>". A check drives both windows of one
//                              flow this way, and the two scripts meet through the pages themselves.
//   ORVANE_TEST_PROBE=1        after every page load in every window, logs
//                              "[test-hook] page <label> <url> bridge=<typeof __ORVANE__> direct=<...>",
//                              where direct is what a raw post to the message handler got back.
//   ORVANE_TEST_SHOW_TOKEN=1   logs "[test-hook] token <label> <token>" when an app page loads, so
//                              a check can hand the window's token to a page that must not get in
//                              even with it.
//   ORVANE_TEST_CHAT_WORLD_URL=<ws url>
//                              app pages reach the stand-in's chat world at this address instead of the
//                              one built into the interface (a native run's stand-in listens on a port
//                              chosen at run time); set before the page's own scripts run.

#include "shell/internal.hpp"

#ifdef ORVANE_TEST_HOOKS

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include <spdlog/spdlog.h>

#include "shell/bridge_protocol.hpp"

namespace orvane::shell {

namespace {

constexpr const char* kProbe = R"JS(
const bridge = typeof window.__ORVANE__;
let direct = 'no-handler';
const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.orvane;
if (handler) {
  try {
    direct = await handler.postMessage(JSON.stringify({ cmd: 'get_app_instance_profile', args: {} }));
  } catch (e) {
    direct = 'rejected ' + String(e);
  }
}
return 'bridge=' + bridge + ' direct=' + direct;
)JS";

struct HookCall {
  std::string label;
  std::string kind;  // "result" (the main window's script), "window" (a named window's) or "page"
  std::string uri;
};

void on_hook_finished(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<HookCall> call(static_cast<HookCall*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  std::string text;
  bool failed = value == nullptr;
  if (failed) {
    text = error ? error->message : "unknown error";
  } else {
    g_autofree char* s = jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
    text = s ? s : "undefined";
  }
  if (call->kind == "page") {
    spdlog::info("[test-hook] page {} {} {}", call->label, call->uri, text);
  } else if (call->kind == "window") {
    spdlog::info("[test-hook] {} {} {}", call->label, failed ? "error" : "result", text);
  } else {
    spdlog::info("[test-hook] {} {}", failed ? "error" : "result", text);
  }
}

void run_hook(WindowEntry& entry, const std::string& body, HookCall* call) {
  webkit_web_view_call_async_javascript_function(entry.view.get(), body.c_str(), static_cast<gssize>(body.size()),
                                                 nullptr, nullptr, nullptr, nullptr, on_hook_finished, call);
}

// Whether `url` is plain enough to go into a script as a quoted literal unchanged.
bool plain_url(std::string_view url) {
  if (!url.starts_with("ws://") && !url.starts_with("wss://")) return false;
  for (char c : url) {
    if (!g_ascii_isalnum(c) && std::string_view(":/.-_").find(c) == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

void add_test_page_scripts(WindowEntry& entry) {
  const char* url = std::getenv("ORVANE_TEST_CHAT_WORLD_URL");
  if (url == nullptr || *url == '\0') return;
  if (!plain_url(url)) {
    spdlog::error("[test-hook] ORVANE_TEST_CHAT_WORLD_URL is not a plain ws(s) address: {}", url);
    return;
  }
  const char* allow[] = {"app://localhost/*", nullptr};
  std::string source = std::string("globalThis.__ORVANE_CHAT_WORLD_URL__ = \"") + url + "\";";
  g_autoptr(WebKitUserScript) script = webkit_user_script_new(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(entry.content.get(), script);
}

void on_page_loaded(WindowEntry& entry) {
  const char* uri_c = webkit_web_view_get_uri(entry.view.get());
  std::string uri = uri_c ? uri_c : "";
  if (const char* probe = std::getenv("ORVANE_TEST_PROBE"); probe && std::string(probe) == "1") {
    run_hook(entry, kProbe, new HookCall{entry.label, "page", uri});
  }
  if (const char* show = std::getenv("ORVANE_TEST_SHOW_TOKEN"); show && std::string(show) == "1" && is_app_url(uri)) {
    spdlog::info("[test-hook] token {} {}", entry.label, entry.token);
  }
  if (entry.test_script_started || !is_app_url(uri)) return;
  std::string script_path;
  std::string kind;
  if (const char* main_script = std::getenv("ORVANE_TEST_SCRIPT"); main_script && entry.label == "main") {
    script_path = main_script;
    kind = "result";
  } else if (const char* spec = std::getenv("ORVANE_TEST_WINDOW_SCRIPT")) {
    // <label>=<file>: labels carry no "=", paths may.
    std::string_view text(spec);
    auto split = text.find('=');
    if (split == std::string_view::npos || text.substr(0, split) != entry.label) return;
    script_path = std::string(text.substr(split + 1));
    kind = "window";
  } else {
    return;
  }
  entry.test_script_started = true;
  std::ifstream in(script_path);
  std::stringstream body;
  body << in.rdbuf();
  if (!in) {
    if (kind == "window") spdlog::info("[test-hook] {} error cannot read {}", entry.label, script_path);
    else spdlog::info("[test-hook] error cannot read {}", script_path);
    return;
  }
  run_hook(entry, body.str(), new HookCall{entry.label, kind, uri});
}

}  // namespace orvane::shell

#else

namespace orvane::shell {
void add_test_page_scripts(WindowEntry&) {}
void on_page_loaded(WindowEntry&) {}
}  // namespace orvane::shell

#endif
