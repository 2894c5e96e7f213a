// The app scheme and the command bridge of each web view.

#include <libsoup/soup.h>

#include <spdlog/spdlog.h>

#include "shell/bridge_protocol.hpp"
#include "shell/internal.hpp"

namespace orvane::shell {

namespace {

// One pending answer to the page. WebKit objects are touched on the main thread only: an answer
// from a worker is posted there, and so is the release of the references.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : m_reply(ReplyRef::adopt(webkit_script_message_reply_ref(reply))),
        m_context(GObjectPtr<JSCContext>::retain(context)) {}

  ~PendingReply() {
    // A body that never answered (a task dropped at shutdown) must not leave the page waiting. The
    // references go on the main thread, where WebKit objects live.
    auto finish = [reply = std::make_shared<ReplyRef>(std::move(m_reply)),
                   context = std::make_shared<GObjectPtr<JSCContext>>(std::move(m_context)), answered = m_answered] {
      if (!answered) deliver(reply->get(), context->get(), encode_answer(make_error("the command ended without an answer")));
    };
    if (App::on_main_thread()) {
      finish();
    } else {
      App::post(std::move(finish));
    }
  }

  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  // Main thread only.
  void answer(const Answer& answer) {
    if (m_answered) return;
    m_answered = true;
    deliver(m_reply.get(), m_context.get(), encode_answer(answer));
  }

 private:
  static void unref_reply(gpointer reply) { webkit_script_message_reply_unref(static_cast<WebKitScriptMessageReply*>(reply)); }
  using ReplyRef = GObjectPtr<WebKitScriptMessageReply, unref_reply>;

  static void deliver(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
    g_autoptr(JSCValue) value = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
  }

  ReplyRef m_reply;
  GObjectPtr<JSCContext> m_context;
  bool m_answered = false;
};

Reply make_reply(WebKitScriptMessageReply* reply, JSCValue* value) {
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  return [pending](Answer answer) {
    if (App::on_main_thread()) {
      pending->answer(answer);
    } else {
      App::post([pending, answer = std::move(answer)] { pending->answer(answer); });
    }
  };
}

// Messages the host streams back through a page channel; sending is safe from any thread.
class PageChannel final : public Channel {
 public:
  PageChannel(std::string label, std::int64_t id) : m_label(std::move(label)), m_id(id) {}

  void send(const Json& message) override {
    auto deliver = [label = m_label, script = channel_message_script(m_id, message)] {
      App::Impl* impl = current_app();
      if (impl == nullptr) return;
      if (auto* entry = impl->find(label)) impl->evaluate(*entry, script);
    };
    if (App::on_main_thread()) {
      deliver();
    } else {
      App::post(std::move(deliver));
    }
  }

 private:
  std::string m_label;
  std::int64_t m_id;
};

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto* entry = static_cast<WindowEntry*>(data);
  entry->impl->handle_bridge_message(*entry, value, reply);
  return TRUE;
}

void finish_not_found(WebKitURISchemeRequest* request) {
  g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
  webkit_uri_scheme_request_finish_error(request, error);
}

// The window whose web view made the request, when it is one of ours.
WindowEntry* requesting_window(App::Impl& impl, WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  for (auto& [label, entry] : impl.windows) {
    if (entry->view.get() == view) return entry.get();
  }
  return nullptr;
}

void on_app_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* impl = static_cast<App::Impl*>(data);
  std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  // Only the one origin of the app exists.
  constexpr std::string_view origin = kAppOrigin;
  if (!uri.starts_with(origin) || (uri.size() > origin.size() && uri[origin.size()] != '/')) {
    finish_not_found(request);
    return;
  }
  // A window made for a remote page never reaches the app, not even its files.
  WindowEntry* window = requesting_window(*impl, request);
  if (window == nullptr || window->kind != PageKind::App) {
    spdlog::warn("app page refused for a window outside the app");
    finish_not_found(request);
    return;
  }
  std::string_view path = uri.substr(origin.size());
  std::optional<ServedAsset> asset = impl->context.assets ? impl->context.assets(path.empty() ? "/" : path)
                                                          : std::nullopt;
  if (!asset) {
    finish_not_found(request);
    return;
  }
  auto* owned = new std::string(std::move(asset->bytes));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, asset->mime_type.c_str());
  // The content type also goes into the header map: fetch() and streaming WebAssembly compilation
  // read it from there.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", asset->mime_type.c_str());
  soup_message_headers_append(headers, "Content-Length", std::to_string(g_bytes_get_size(bytes)).c_str());
  if (!impl->context.content_policy.empty()) {
    soup_message_headers_append(headers, "Content-Security-Policy", impl->context.content_policy.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
}

}  // namespace

void register_app_scheme(App::Impl& impl, WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, std::string(kAppScheme).c_str(), on_app_scheme_request, &impl,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // A secure scheme gives the pages a secure context (WebCrypto); CORS lets them call the platform.
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kAppScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(kAppScheme).c_str());
}

void attach_bridge(WindowEntry& entry) {
  // A window made for a remote page gets no message handler and no bridge at all, whatever it shows
  // later.
  if (entry.kind != PageKind::App) return;
  const std::string world(kBridgeWorldName);
  // The handler lives in the host's own script world: the page's scripts and every frame inside the
  // page run in other worlds and cannot see it. Only the relay below runs there, in the top frame.
  webkit_user_content_manager_register_script_message_handler_with_reply(
      entry.content.get(), std::string(kMessageHandlerName).c_str(), world.c_str());
  g_signal_connect(entry.content.get(), "script-message-with-reply-received::orvane", G_CALLBACK(on_script_message),
                   &entry);
  // Injected into the top frame of app pages only.
  const char* allow[] = {"app://localhost/*", nullptr};
  std::string relay = bridge_relay_script(entry.token);
  g_autoptr(WebKitUserScript) relay_script =
      webkit_user_script_new_for_world(relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), allow, nullptr);
  webkit_user_content_manager_add_script(entry.content.get(), relay_script);
  std::string source = bridge_script(entry.label);
  g_autoptr(WebKitUserScript) script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(entry.content.get(), script);
  add_test_page_scripts(entry);
}

bool shows_app_page(const WindowEntry& entry) {
  if (entry.kind != PageKind::App) return false;
  const char* uri = webkit_web_view_get_uri(entry.view.get());
  return uri != nullptr && is_app_url(uri);
}

void App::Impl::handle_bridge_message(WindowEntry& entry, JSCValue* value, WebKitScriptMessageReply* reply) {
  Reply answer = make_reply(reply, value);
  // The handler is reachable from the relay in the top frame of an app page only; the window must
  // also still be an app window showing an app page.
  if (!shows_app_page(entry)) {
    answer(make_error("commands are answered for pages of the app only"));
    return;
  }
  if (!jsc_value_is_string(value)) {
    answer(make_error("invalid bridge message: expected JSON text"));
    return;
  }
  g_autofree char* text = jsc_value_to_string(value);
  Result<BridgeMessage> message = parse_bridge_message(text ? text : "");
  if (!message) {
    answer(make_error(message.error()));
    return;
  }
  if (message->token != entry.token) {
    answer(make_error("invalid bridge message: unknown sender"));
    return;
  }

  CommandTable::TaskRunner run_task = [this](std::function<void()> job) { tasks.submit(std::move(job)); };
  CommandArgs::ChannelFactory channels = [label = entry.label](const Json& handle) -> std::shared_ptr<Channel> {
    auto id = handle.find("__channel__");
    if (id == handle.end() || !id->is_number_integer()) return nullptr;
    return std::make_shared<PageChannel>(label, id->get<std::int64_t>());
  };

  // The program's own commands and the plug-ins' alike are answered only for the windows the
  // capability set names.
  const std::string& cmd = message->cmd;
  Status allowed = context.capabilities.check(entry.label, PageOrigin::Local, cmd);
  if (!allowed) {
    answer(make_error(allowed.error()));
    return;
  }
  if (cmd.starts_with("plugin:")) {
    Json args = message->args;
    args[std::string(kPluginRawArgsKey)] = std::move(message->args);
    plugins.dispatch(cmd, std::move(args), entry.label, std::move(answer), run_task, channels);
    return;
  }
  commands->dispatch(cmd, std::move(message->args), entry.label, std::move(answer), run_task, channels);
}

}  // namespace orvane::shell
