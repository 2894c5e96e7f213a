// Runs one script in a page loaded by WebKitGTK, the desktop's engine, and prints its answer: the
// benchmarks use it to measure the interface's pages in the same engine the desktop build uses.
//
//   webkit_page_runner <url> <script file> [<seconds>]
//
// The script is the body of an async function, run once the page is committed (it waits for what it
// needs itself); its value (awaited) is
// printed as one line "RESULT <json>". A failed script or the time limit (default 300 s) prints
// "ERROR <text>" and exits 1. Needs a display (the benchmarks start Xvfb).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/render_path.hpp"

namespace {

struct Run {
  std::string script;
  int status = 1;
  bool started = false;
};

void finish(Run& run, const char* kind, const std::string& text, int status) {
  std::printf("%s %s\n", kind, text.c_str());
  std::fflush(stdout);
  run.status = status;
  gtk_main_quit();
}

void on_script_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto& run = *static_cast<Run*>(data);
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value == nullptr) {
    finish(run, "ERROR", error != nullptr ? error->message : "the script failed", 1);
    return;
  }
  g_autofree char* json = jsc_value_to_json(value, 0);
  finish(run, "RESULT", json != nullptr ? json : "null", 0);
}

// The script starts once the page is committed: pages that keep a connection open (the chat world's
// socket, streamed answers) may never report the load as finished, so scripts wait for what they need.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto& run = *static_cast<Run*>(data);
  if (event != WEBKIT_LOAD_COMMITTED || run.started) return;
  run.started = true;
  webkit_web_view_call_async_javascript_function(view, run.script.c_str(), static_cast<gssize>(run.script.size()),
                                                 nullptr, nullptr, nullptr, nullptr, on_script_done, &run);
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  finish(*static_cast<Run*>(data), "ERROR", std::string("could not load ") + uri + ": " + error->message, 1);
  return TRUE;
}

gboolean on_time_limit(gpointer data) {
  finish(*static_cast<Run*>(data), "ERROR", "time limit reached", 1);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: webkit_page_runner <url> <script file> [<seconds>]\n");
    return 2;
  }
  std::ifstream file(argv[2]);
  if (!file) {
    std::fprintf(stderr, "webkit_page_runner: cannot read %s\n", argv[2]);
    return 2;
  }
  std::stringstream text;
  text << file.rdbuf();
  Run run{text.str()};
  const int seconds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 300;

  // The same renderer and the same way of putting the page on screen as the app's windows choose on
  // this machine: without a GPU they draw straight into the window instead of compositing.
  orvane::shell::prefer_cpu_rendering_without_gpu();
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  GtkWidget* view = webkit_web_view_new();
  if (orvane::shell::compositing_for() == orvane::shell::Compositing::Direct) {
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &run);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), &run);
  g_timeout_add_seconds(static_cast<guint>(seconds), on_time_limit, &run);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_main();
  return run.status;
}
