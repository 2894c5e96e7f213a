/*
 * Puts window, event, path, exit and log operations of the host within reach of page script, as
 * commands keyed "plugin:<name>|<command>". Each factory returns a name and an install function;
 * once the app exists, install fills the plug-in table with bodies that hold the App by reference,
 * so the app must outlive the table's use. A body reads and checks its arguments, calls the App
 * and turns the outcome into an Answer. Malformed arguments leave by exception, failed operations
 * as an error answer. Bodies are registered to run in place, which keeps the window calls on the
 * main thread.
 */
#include "shell/plugins.hpp"

#include <cmath>
#include <cstdlib>

#include <glib.h>
#include <spdlog/spdlog.h>

#include "shell/bridge_protocol.hpp"

namespace orvane::shell {

namespace {

// Ends the body by throwing, so code after a call may rely on the check having passed. With key
// "value" and a missing width, the text reads: invalid args `value` for command `...`: expected a
// number in field `width`.
[[noreturn]] void bad_arg(Invocation& inv, std::string_view key, std::string_view reason) {
  throw ArgsError("invalid args `" + std::string(key) + "` for command `" + std::string(inv.args.command()) +
                  "`: " + std::string(reason));
}

// `arg` is the argument the error names, `field` the member looked up inside `record`. Integers
// and fractions both pass; a missing field, null, a string such as "800" or a non-finite value is
// refused. The sign and range are left to the caller.
double number_field(Invocation& inv, std::string_view arg, const Json& record, const char* field) {
  auto it = record.find(field);
  if (it == record.end() || !it->is_number() || !std::isfinite(it->get<double>())) {
    bad_arg(inv, arg, std::string("expected a number in field `") + field + "`");
  }
  return it->get<double>();
}

// True when the argument is absent or null.
bool absent(Invocation& inv, std::string_view key) {
  // Looks at the raw object because the test must not depend on the value's type: {} and {"value":
  // null} both count as absent, while 0, false and "" are present.
  const Json& raw = plugin_args(inv);
  auto it = raw.find(key);
  return it == raw.end() || it->is_null();
}

// A call without a label acts on the window it came from, so a page can control its own window
// without knowing its name.
std::string target_label(Invocation& inv) { return inv.args.optional_string("label").value_or(inv.window_label); }

// Success carries no value, so the page receives null; a failure passes the App's own error on.
Answer status_answer(const Status& status) {
  if (!status) return make_error(status.error());
  return Json(nullptr);
}

// Works for results whose value converts straight to JSON, such as bool and double. Sizes and
// positions are structs and build their objects by hand below.
template <class T>
Answer value_answer(const Result<T>& result) {
  if (!result) return make_error(result.error());
  return Json(result.value());
}

using WindowOp = Status (App::*)(std::string_view);
using WindowQuery = Result<bool> (App::*)(std::string_view) const;

}  // namespace

// The whole argument object travels as one more argument under a reserved key, which is how a
// value of any JSON type can be read without a typed reader.
const Json& plugin_args(Invocation& inv) { return inv.args.record(kPluginRawArgsKey); }

Plugin window_plugin() {
  return {"window", [](App& app, CommandTable& table) {
            auto define_op = [&](const char* name, WindowOp op) {
              // `op` is captured by value because the stored body outlives this call of define_op;
              // `app` is a reference to the App itself, which stays valid.
              table.define(std::string("plugin:window|") + name, Runs::InPlace, [&app, op](Invocation& inv) {
                std::string label = target_label(inv);
                return status_answer((app.*op)(label));
              });
            };
            define_op("center", &App::center);
            define_op("show", &App::show);
            define_op("hide", &App::hide);
            define_op("set_focus", &App::set_focus);
            define_op("unminimize", &App::unminimize);
            define_op("minimize", &App::minimize);
            // A close request can be prevented by a window event handler, so success here does not
            // prove that the window is gone.
            define_op("close", &App::close);
            define_op("destroy", &App::destroy);
            define_op("start_dragging", &App::start_dragging);
            define_op("toggle_maximize", &App::toggle_maximize);
            // Two command names lead to the same operation. Each is its own key for the capability
            // check, so granting one does not grant the other.
            define_op("internal_toggle_maximize", &App::toggle_maximize);

            auto define_query = [&](const char* name, WindowQuery query) {
              // Same scheme as define_op, but for const members that answer a bool, which need
              // their own pointer type and value_answer.
              table.define(std::string("plugin:window|") + name, Runs::InPlace, [&app, query](Invocation& inv) {
                std::string label = target_label(inv);
                return value_answer((app.*query)(label));
              });
            };
            define_query("is_visible", &App::is_visible);
            define_query("is_focused", &App::is_focused);
            define_query("is_minimized", &App::is_minimized);
            define_query("is_maximized", &App::is_maximized);
            define_query("is_resizable", &App::is_resizable);

            table.define("plugin:window|set_size", Runs::InPlace, [&app](Invocation& inv) {
              std::string label = target_label(inv);
              const Json& value = inv.args.record("value");
              // Braced initialisers are evaluated left to right, so when both fields are bad the
              // error names width. {"width": 800, "height": 600} becomes LogicalSize{800, 600}.
              LogicalSize size{number_field(inv, "value", value, "width"), number_field(inv, "value", value, "height")};
              return status_answer(app.set_size(label, size));
            });
            table.define("plugin:window|set_min_size", Runs::InPlace, [&app](Invocation& inv) {
              std::string label = target_label(inv);
              std::optional<LogicalSize> size;
              // A missing or null value passes an empty optional, meaning no minimum, which is
              // distinct from a minimum of 0 by 0. A value that is present must hold both fields.
              if (!absent(inv, "value")) {
                const Json& value = inv.args.record("value");
                size = LogicalSize{number_field(inv, "value", value, "width"), number_field(inv, "value", value, "height")};
              }
              return status_answer(app.set_min_size(label, size));
            });
            table.define("plugin:window|set_position", Runs::InPlace, [&app](Invocation& inv) {
              std::string label = target_label(inv);
              const Json& value = inv.args.record("value");
              // Negative coordinates pass, as number_field asks only for a finite number.
              LogicalPosition position{number_field(inv, "value", value, "x"), number_field(inv, "value", value, "y")};
              return status_answer(app.set_position(label, position));
            });
            table.define("plugin:window|set_resizable", Runs::InPlace, [&app](Invocation& inv) {
              std::string label = target_label(inv);
              bool value = inv.args.boolean("value");
              return status_answer(app.set_resizable(label, value));
            });
            table.define("plugin:window|set_always_on_top", Runs::InPlace, [&app](Invocation& inv) {
              std::string label = target_label(inv);
              bool value = inv.args.boolean("value");
              return status_answer(app.set_always_on_top(label, value));
            });
            table.define("plugin:window|inner_size", Runs::InPlace, [&app](Invocation& inv) -> Answer {
              auto size = app.inner_size(target_label(inv));
              if (!size) return make_error(size.error());
              // A list of pairs that each start with a string becomes a JSON object, here
              // {"width": 800, "height": 600} for an 800 by 600 window.
              return Json{{"width", size->width}, {"height", size->height}};
            });
            table.define("plugin:window|outer_position", Runs::InPlace, [&app](Invocation& inv) -> Answer {
              auto position = app.outer_position(target_label(inv));
              if (!position) return make_error(position.error());
              return Json{{"x", position->x}, {"y", position->y}};
            });
            table.define("plugin:window|scale_factor", Runs::InPlace, [&app](Invocation& inv) {
              return value_answer(app.scale_factor(target_label(inv)));
            });
            table.define("plugin:window|get_all_windows", Runs::InPlace,
                         [&app](Invocation&) -> Answer { return Json(app.window_labels()); });
          }};
}

Plugin webview_plugin() {
  return {"webview", [](App& app, CommandTable& table) {
            table.define("plugin:webview|create_webview_window", Runs::InPlace, [&app](Invocation& inv) -> Answer {
              std::string label = inv.args.string("label");
              const Json& options = inv.args.record("options");
              // A missing or null option takes the fallback, but one of the wrong type is refused,
              // so a mistake in the page is reported instead of being hidden by the default.
              auto text = [&](const char* key, std::string fallback) {
                auto it = options.find(key);
                if (it == options.end() || it->is_null()) return fallback;
                if (!it->is_string()) bad_arg(inv, "options", std::string("expected a string in field `") + key + "`");
                return it->get<std::string>();
              };
              // Strict in the same way: 1 or "true" is an error, not true.
              auto flag = [&](const char* key, bool fallback) {
                auto it = options.find(key);
                if (it == options.end() || it->is_null()) return fallback;
                if (!it->is_boolean()) bad_arg(inv, "options", std::string("expected a boolean in field `") + key + "`");
                return it->get<bool>();
              };
              // The contains test must come first, because indexing a const JSON object with a
              // missing key is not allowed.
              auto has = [&](const char* key) { return options.contains(key) && !options[key].is_null(); };

              WindowConfig config;
              config.label = label;
              config.url = text("url", "index.html");
              config.title = text("title", app.context().info.product_name);
              // Width and height are the options without a default; leaving either out fails the
              // call.
              config.size = {number_field(inv, "options", options, "width"), number_field(inv, "options", options, "height")};
              if (has("minWidth") || has("minHeight")) {
                // One side may be given alone: minWidth 400 without minHeight gives {400, 0}, so
                // the height has no lower bound.
                config.min_size = LogicalSize{has("minWidth") ? number_field(inv, "options", options, "minWidth") : 0,
                                              has("minHeight") ? number_field(inv, "options", options, "minHeight") : 0};
              }
              // A position needs both coordinates. With only one of them, it is ignored and the
              // position stays unset.
              if (has("x") && has("y")) {
                config.position = LogicalPosition{number_field(inv, "options", options, "x"),
                                                  number_field(inv, "options", options, "y")};
              }
              config.resizable = flag("resizable", true);
              config.center = flag("center", false);
              config.visible = flag("visible", true);
              config.focus = flag("focus", true);
              config.always_on_top = flag("alwaysOnTop", false);
              config.decorations = flag("decorations", true);
              // Sizes are compared as fractions: 0.5 is refused and 1 is accepted. This runs
              // before the look-up of an existing window, so even a call that only brings a window
              // up needs valid options.
              if (config.size.width < 1 || config.size.height < 1) bad_arg(inv, "options", "window size must be positive");

              // A window that exists already is brought up instead of being made twice.
              if (app.has_window(label)) {
                (void)app.unminimize(label);
                (void)app.show(label);
                // Only the focus step decides the answer. The url, title, size and other options
                // of this call are not applied to the existing window.
                return status_answer(app.set_focus(label));
              }
              return status_answer(app.create_window(config));
            });
            // Answers the same labels as get_all_windows, since each window entry holds one web
            // view and both go by the window's label.
            table.define("plugin:webview|get_all_webviews", Runs::InPlace,
                         [&app](Invocation&) -> Answer { return Json(app.window_labels()); });
          }};
}

Plugin event_plugin() {
  return {"event", [](App& app, CommandTable& table) {
            table.define("plugin:event|emit", Runs::InPlace, [&app](Invocation& inv) -> Answer {
              std::string event = inv.args.string("event");
              const Json& raw = plugin_args(inv);
              // A payload may be of any JSON type, hence the raw object; when it is left out,
              // listeners get null.
              Json payload = raw.contains("payload") ? raw["payload"] : Json(nullptr);
              if (event.empty()) bad_arg(inv, "event", "event name is required");
              // The calling window's label goes along as the source of the event.
              app.emit(event, payload, inv.window_label);
              return Json(nullptr);
            });
            table.define("plugin:event|emit_to", Runs::InPlace, [&app](Invocation& inv) -> Answer {
              std::string target = inv.args.string("target");
              std::string event = inv.args.string("event");
              const Json& raw = plugin_args(inv);
              Json payload = raw.contains("payload") ? raw["payload"] : Json(nullptr);
              if (event.empty()) bad_arg(inv, "event", "event name is required");
              // A target that does not exist is no error: nothing is delivered and the page still
              // receives null.
              app.emit_to(target, event, payload, inv.window_label);
              return Json(nullptr);
            });
            // Listening happens in the page; the host keeps no listener list of its own.
            for (const char* name : {"plugin:event|listen", "plugin:event|unlisten"}) {
              // Both commands still exist so that a page calling them gets a success.
              table.define(name, Runs::InPlace, [](Invocation&) -> Answer { return Json(nullptr); });
            }
          }};
}

Plugin app_plugin() {
  return {"app", [](App& app, CommandTable& table) {
            // This reference is used only while installing. The bodies below keep copies of the
            // strings, so they answer the values as they were at that moment.
            const AppInfo& info = app.context().info;
            table.define("plugin:app|name", Runs::InPlace, [name = info.product_name](Invocation&) -> Answer { return Json(name); });
            table.define("plugin:app|version", Runs::InPlace, [v = info.version](Invocation&) -> Answer { return Json(v); });
            table.define("plugin:app|identifier", Runs::InPlace, [id = info.identifier](Invocation&) -> Answer { return Json(id); });
          }};
}

Plugin path_plugin() {
  return {"path", [](App& app, CommandTable& table) {
            table.define("plugin:path|resolve_directory", Runs::InPlace, [&app](Invocation& inv) -> Answer {
              std::string directory = inv.args.string("directory");
              const AppDirs& dirs = app.dirs();
              auto special = [](GUserDirectory which, const char* fallback) {
                const char* dir = g_get_user_special_dir(which);
                // GLib answers null when the desktop has no such directory configured; the
                // fallback is then joined to the home directory, giving for example
                // /home/user/Downloads.
                return dir ? std::string(dir) : (std::filesystem::path(g_get_home_dir()) / fallback).string();
              };
              // When the program could not resolve its directories these paths are empty, and the
              // page then gets an empty string, not an error.
              if (directory == "appCache") return Json(dirs.cache.string());
              // Two names share one directory here, so data stored under either is found under
              // both.
              if (directory == "appData" || directory == "appLocalData") return Json(dirs.data.string());
              if (directory == "appLog") return Json(dirs.log.string());
              if (directory == "appConfig") return Json(dirs.config.string());
              if (directory == "download") return Json(special(G_USER_DIRECTORY_DOWNLOAD, "Downloads"));
              if (directory == "home") return Json(std::string(g_get_home_dir()));
              if (directory == "temp") return Json(std::string(g_get_tmp_dir()));
              // Names match exactly, including case: "appcache" ends here.
              return make_error("unknown directory: " + directory);
            });
          }};
}

Plugin process_plugin() {
  return {"process", [](App& app, CommandTable& table) {
            table.define("plugin:process|exit", Runs::InPlace, [&app](Invocation& inv) -> Answer {
              // A missing or null code means 0; one that is present is read as an integer.
              std::int64_t code = absent(inv, "code") ? 0 : inv.args.integer("code");
              // An exit with a code is never refused, so the run-event handler cannot hold this
              // one back.
              app.exit(static_cast<int>(code));
              return Json(nullptr);
            });
            table.define("plugin:process|restart", Runs::InPlace, [&app](Invocation&) -> Answer {
              // The new copy starts only after the event loop has ended and the app has been torn
              // down.
              app.restart();
              return Json(nullptr);
            });
          }};
}

Plugin log_plugin() {
  return {"log", [](App&, CommandTable& table) {
            table.define("plugin:log|log", Runs::InPlace, [](Invocation& inv) -> Answer {
              std::string level = inv.args.string("level");
              std::string message = inv.args.string("message");
              // Each known level overwrites this starting value and an unknown one throws before
              // anything is logged, so no message falls back to info.
              spdlog::level::level_enum to = spdlog::level::info;
              if (level == "trace") to = spdlog::level::trace;
              else if (level == "debug") to = spdlog::level::debug;
              else if (level == "info") to = spdlog::level::info;
              else if (level == "warn") to = spdlog::level::warn;
              else if (level == "error") to = spdlog::level::err;
              else bad_arg(inv, "level", "unknown level " + level);
              // The page's text is passed as an argument, not as the format string, so braces in
              // it are logged as they stand. The prefix tells page messages from the host's own.
              spdlog::log(to, "[webview] {}", message);
              return Json(nullptr);
            });
          }};
}

}  // namespace orvane::shell
