#pragma once
// The text protocol between a page and the host, kept apart from WebKit so that it can be tested
// (and fuzzed) without a display.
//
// Page -> host: the page's bridge hands JSON text {"cmd", "args"} over a message port to the relay
// in the host's own script world, which adds the window's token and posts {"cmd": string, "args":
// object|null, "token": string} through the script message handler "orvane" (registered in that
// world only) and hands back the reply, which is JSON text
// {"ok":true,"value":...} or {"ok":false,"error":"..."}. Host -> page: the host evaluates calls of
// `window.__ORVANE__.__dispatch(event, payload, source)` and `window.__ORVANE__.__channel(id, message)`.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/command.hpp"
#include "core/result.hpp"

namespace orvane::shell {

inline constexpr std::string_view kMessageHandlerName = "orvane";
// The script world of the host's own that holds the message handler and the relay to it.
inline constexpr std::string_view kBridgeWorldName = "orvane-bridge";
// What the page's bridge posts to its window together with the port the relay is to take.
inline constexpr std::string_view kBridgePortMessage = "orvane-bridge-port";
// The events on the page's window that carry calls to the relay and answers back once the relay holds
// the page load's secret (see bridge_script).
inline constexpr std::string_view kBridgeCallEvent = "orvane-bridge-call";
inline constexpr std::string_view kBridgeAnswerEvent = "orvane-bridge-answer";
inline constexpr std::string_view kAppScheme = "app";
inline constexpr std::string_view kAppOrigin = "app://localhost";
// Plug-in calls also carry their whole argument object under this key (see plugin_args).
inline constexpr std::string_view kPluginRawArgsKey = "__args__";

struct BridgeMessage {
  std::string cmd;
  Json args;  // always an object (an absent or null "args" reads as {})
  std::string token;
};

// Reads one message text from the page. Anything that is not a JSON object with a string "cmd" and
// an object or null "args" is refused with a description of what was wrong.
Result<BridgeMessage> parse_bridge_message(std::string_view text);

// The reply text for an answer. Invalid UTF-8 in strings is replaced, never thrown over.
std::string encode_answer(const Answer& answer);

// True for URLs served by the app scheme ("app://localhost/..."), the only pages that get the
// bridge object and may invoke commands.
bool is_app_url(std::string_view url);

// Resolves a window's page address: a path such as "index.html?settingsPopup=1" becomes an app URL;
// http and https addresses stay as they are (remote pages, which get no bridge); anything else is
// refused.
Result<std::string> resolve_page_url(std::string_view url);

// The scripts injected at document start into the top frame of an app window's app pages: the
// page's bridge object (the page's own world) and the relay to the message handler (the host's world
// kBridgeWorldName).
std::string bridge_script(std::string_view window_label);
std::string bridge_relay_script(std::string_view token);

// Script texts for host -> page deliveries. Payloads are written as JSON (a subset of script).
std::string event_dispatch_script(std::string_view event, const Json& payload, std::string_view source_label);
std::string channel_message_script(std::int64_t channel_id, const Json& message);

// A JSON text safe to embed in script: every non-ASCII character escaped.
std::string script_json(const Json& value);

}  // namespace orvane::shell
