#include "shell/bridge_protocol.hpp"

namespace orvane::shell {

Result<BridgeMessage> parse_bridge_message(std::string_view text) {
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return make_error("invalid bridge message: not JSON text");
  if (!parsed.is_object()) return make_error("invalid bridge message: expected a JSON object");
  BridgeMessage message;
  auto cmd = parsed.find("cmd");
  if (cmd == parsed.end() || !cmd->is_string()) return make_error("invalid bridge message: missing command name");
  message.cmd = cmd->get<std::string>();
  auto args = parsed.find("args");
  if (args == parsed.end() || args->is_null()) {
    message.args = Json::object();
  } else if (args->is_object()) {
    message.args = std::move(*args);
  } else {
    return make_error("invalid bridge message: arguments must be a JSON object");
  }
  auto token = parsed.find("token");
  if (token != parsed.end() && token->is_string()) message.token = token->get<std::string>();
  return message;
}

std::string encode_answer(const Answer& answer) {
  Json reply = Json::object();
  if (answer.ok()) {
    reply["ok"] = true;
    reply["value"] = answer.value();
  } else {
    reply["ok"] = false;
    reply["error"] = answer.error();
  }
  return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool is_app_url(std::string_view url) {
  constexpr std::string_view prefix = "app://localhost/";
  return url.starts_with(prefix) || url == kAppOrigin;
}

Result<std::string> resolve_page_url(std::string_view url) {
  auto lower_prefix = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  if (lower_prefix("http://") || lower_prefix("https://")) return std::string(url);
  if (is_app_url(url)) return std::string(url);
  // Anything with a scheme of its own (javascript:, file:, data:, ...) is not a page of ours.
  auto colon = url.find(':');
  auto delimiter = url.find_first_of("/?#");
  if (colon != std::string_view::npos && (delimiter == std::string_view::npos || colon < delimiter)) {
    return make_error("unsupported window url: " + std::string(url));
  }
  if (url.starts_with("//")) return make_error("unsupported window url: " + std::string(url));
  std::string resolved(kAppOrigin);
  if (!url.starts_with("/")) resolved += '/';
  resolved += url;
  return resolved;
}

std::string script_json(const Json& value) {
  return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

std::string event_dispatch_script(std::string_view event, const Json& payload, std::string_view source_label) {
  return "window.__ORVANE__&&window.__ORVANE__.__dispatch(" + script_json(Json(std::string(event))) + "," +
         script_json(payload) + "," + script_json(Json(std::string(source_label))) + ");";
}

std::string channel_message_script(std::int64_t channel_id, const Json& message) {
  return "window.__ORVANE__&&window.__ORVANE__.__channel(" + std::to_string(channel_id) + "," +
         script_json(message) + ");";
}

std::string bridge_script(std::string_view window_label, std::string_view token) {
  // The object is defined only on pages of the app scheme (the user script is also limited to them
  // by its allow list). The token never leaves this closure, so a frame of another origin cannot
  // forge calls through the message handler.
  std::string script = R"JS((() => {
  if (location.protocol !== 'app:' || window.__ORVANE__) return;
  const label = )JS";
  script += script_json(Json(std::string(window_label)));
  script += ";\n  const token = ";
  script += script_json(Json(std::string(token)));
  script += R"JS(;
  const handler = window.webkit.messageHandlers.orvane;
  const post = handler.postMessage.bind(handler);
  const stringify = JSON.stringify, parse = JSON.parse;
  const listeners = new Map();
  const channels = new Map();
  let nextChannel = 1;
  const bridge = {
    label,
    invoke(cmd, args) {
      let text;
      try {
        text = stringify({ cmd: String(cmd), args: args === undefined ? null : args, token });
      } catch (e) {
        return Promise.reject(String(e));
      }
      return post(text).then((reply) => {
        const answer = parse(reply);
        if (answer.ok) return answer.value;
        throw answer.error;
      });
    },
    listen(event, handler) {
      let set = listeners.get(event);
      if (!set) listeners.set(event, (set = new Set()));
      const entry = (payload, source) => handler(payload, source);
      set.add(entry);
      return () => { set.delete(entry); };
    },
    channel(onMessage) {
      const id = nextChannel++;
      channels.set(id, onMessage);
      return { __channel__: id };
    },
    __dispatch(event, payload, source) {
      const set = listeners.get(event);
      if (!set) return;
      for (const entry of [...set]) {
        try { entry(payload, source); } catch (e) { console.error(e); }
      }
    },
    __channel(id, message) {
      const onMessage = channels.get(id);
      if (!onMessage) return;
      try { onMessage(message); } catch (e) { console.error(e); }
    },
  };
  Object.defineProperty(window, '__ORVANE__', { value: Object.freeze(bridge), writable: false, configurable: false });
})();
)JS";
  return script;
}

}  // namespace orvane::shell
