#pragma once
// Plug-ins: the "plugin:<name>|<command>" commands that page script calls through ui/core/shell.
//
// A plug-in is a `Plugin{name, install}` handed to `Builder::plugin`. Once the app exists, `install`
// defines its commands on the plug-in table with the usual `CommandTable::define(key, Runs, body)`;
// the bridge checks every call against the capability set before the body runs. Bodies read their
// arguments through `inv.args` as any command does; `plugin_args(inv)` gives the whole argument
// object for values of any JSON type (an event payload, for example).
//
//   builder.plugin({"dialog", [](shell::App& app, CommandTable& table) {
//     table.define("plugin:dialog|message", Runs::Task, [&app](Invocation& inv) -> Answer { ... });
//   }});

#include <vector>

#include "shell/app.hpp"

namespace orvane::shell {

// The argument object of a plug-in call exactly as the page sent it.
const Json& plugin_args(Invocation& inv);

// The plug-ins the shell brings itself: window, webview, event, app, path, process, log.
Plugin window_plugin();
Plugin webview_plugin();
Plugin event_plugin();
Plugin app_plugin();
Plugin path_plugin();
Plugin process_plugin();
Plugin log_plugin();

}  // namespace orvane::shell
