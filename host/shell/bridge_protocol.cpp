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

std::string bridge_script(std::string_view window_label) {
  // The page's side of the bridge, in the page's own script world. It holds no means to reach the
  // host itself: it hands a message port to the relay (bridge_relay_script) and talks through it. The
  // port never leaves this closure, so no other script and no frame can use it.
  //
  // A message on a port crosses WebKit's processes twice per hop, and a message posted to the window
  // waits for a task of its own each way. So the port carries a secret of this page load to the
  // relay, and once the relay confirms it on the port, calls and answers travel as events dispatched
  // on this very window, delivered at once to the other world's listener: the text "<secret>:<id>:"
  // and the call, or the answer after "1" (delivered) or "0" (the reason it was not). Both ends listen
  // first (at document start, in the capture phase) and stop those events there, so no page script
  // ever sees one, and an event without the secret is ignored. Until the confirmation, calls take the
  // port.
  std::string script = R"JS((() => {
  if (location.protocol !== 'app:' || window.__ORVANE__) return;
  const label = )JS";
  script += script_json(Json(std::string(window_label)));
  script += R"JS(;
  const stringify = JSON.stringify, parse = JSON.parse;
  const Event = CustomEvent, dispatch = EventTarget.prototype.dispatchEvent;
  const { port1: port, port2: relayPort } = new MessageChannel();
  const pending = new Map();
  let nextCall = 1;
  const random = new Uint32Array(4);
  crypto.getRandomValues(random);
  const secret = Array.from(random, (n) => n.toString(36)).join('-');
  const prefix = secret + ':';
  let direct = false;
  const settle = (reply) => {
    const call = reply && pending.get(reply.id);
    if (!call) return;
    pending.delete(reply.id);
    if (!reply.delivered) {
      call.reject(String(reply.error));
      return;
    }
    let answer;
    try {
      answer = parse(reply.text);
    } catch (e) {
      call.reject(String(e));
      return;
    }
    if (answer.ok) call.resolve(answer.value);
    else call.reject(answer.error);
  };
  port.onmessage = (event) => {
    const reply = event.data;
    if (reply && reply.ready === secret) direct = true;
    else settle(reply);
  };
  window.addEventListener()JS";
  script += script_json(Json(std::string(kBridgeAnswerEvent)));
  script += R"JS(, (event) => {
    const text = event.detail;
    if (typeof text !== 'string' || !text.startsWith(prefix)) return;
    event.stopImmediatePropagation();
    const at = text.indexOf(':', prefix.length);
    const id = Number(text.slice(prefix.length, at));
    const delivered = text[at + 1] === '1';
    settle(delivered ? { id, delivered, text: text.slice(at + 2) } : { id, delivered, error: text.slice(at + 2) });
  }, true);
  window.postMessage()JS";
  script += script_json(Json(std::string(kBridgePortMessage)));
  script += R"JS(, '*', [relayPort]);
  port.postMessage({ secret });
  const listeners = new Map();
  const channels = new Map();
  let nextChannel = 1;
  const bridge = {
    label,
    invoke(cmd, args) {
      let text;
      try {
        text = stringify({ cmd: String(cmd), args: args === undefined ? null : args });
      } catch (e) {
        return Promise.reject(String(e));
      }
      return new Promise((resolve, reject) => {
        const id = nextCall++;
        pending.set(id, { resolve, reject });
        if (direct) dispatch.call(window, new Event()JS";
  script += script_json(Json(std::string(kBridgeCallEvent)));
  script += R"JS(, { detail: prefix + id + ':' + text }));
        else port.postMessage({ id, text });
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

std::string bridge_relay_script(std::string_view token) {
  // Runs in the host's own script world of the top frame only: the message handler exists in that
  // world alone, so page script (of the app or of any frame inside it) can never post to it. The
  // relay takes exactly one message port, the one the page's bridge posts to its own window at
  // document start, and forwards what arrives on it with the window's token. The first message on the
  // port is the page load's secret: from then on calls that carry it also come as events dispatched on
  // this window, answered the same way (see bridge_script); this listener, added before any page
  // script runs, stops them before anyone else sees them.
  std::string script = R"JS((() => {
  if (location.protocol !== 'app:') return;
  const handler = window.webkit.messageHandlers.)JS";
  script += kMessageHandlerName;
  script += R"JS(;
  const token = )JS";
  script += script_json(Json(std::string(token)));
  script += R"JS(;
  const stringify = JSON.stringify, parse = JSON.parse;
  const Event = CustomEvent, dispatch = EventTarget.prototype.dispatchEvent;
  let port = null;
  let secret = null;
  let prefix = null;
  const forward = (call, answer) => {
    let text;
    try {
      const body = parse(call.text);
      text = stringify({ cmd: body.cmd, args: body.args, token });
    } catch (e) {
      answer({ id: call.id, delivered: false, error: String(e) });
      return;
    }
    handler.postMessage(text).then(
      (reply) => answer({ id: call.id, delivered: true, text: String(reply) }),
      (error) => answer({ id: call.id, delivered: false, error: String(error) }));
  };
  const valid = (call) => call && typeof call.id === 'number' && typeof call.text === 'string';
  const answerEvent = (reply) => dispatch.call(window, new Event()JS";
  script += script_json(Json(std::string(kBridgeAnswerEvent)));
  script += R"JS(, {
    detail: prefix + reply.id + ':' + (reply.delivered ? '1' + reply.text : '0' + reply.error),
  }));
  window.addEventListener()JS";
  script += script_json(Json(std::string(kBridgeCallEvent)));
  script += R"JS(, (event) => {
    const text = event.detail;
    if (prefix === null || typeof text !== 'string' || !text.startsWith(prefix)) return;
    event.stopImmediatePropagation();
    const at = text.indexOf(':', prefix.length);
    const call = { id: Number(text.slice(prefix.length, at)), text: text.slice(at + 1) };
    if (at < 0 || !valid(call)) return;
    forward(call, answerEvent);
  }, true);
  const take = (event) => {
    if (port || event.source !== window || event.data !== )JS";
  script += script_json(Json(std::string(kBridgePortMessage)));
  script += R"JS( || event.ports.length !== 1) return;
    event.stopImmediatePropagation();
    window.removeEventListener('message', take, true);
    port = event.ports[0];
    port.onmessage = (message) => {
      const call = message.data;
      if (secret === null && call && typeof call.secret === 'string' && call.secret.length >= 16) {
        secret = call.secret;
        prefix = secret + ':';
        port.postMessage({ ready: secret });
        return;
      }
      if (!valid(call)) return;
      forward(call, (reply) => port.postMessage(reply));
    };
  };
  window.addEventListener('message', take, true);
})();
)JS";
  return script;
}

}  // namespace orvane::shell
