// The fs, notification and opener plug-ins. The bridge has already checked the calling window's
// grant; these bodies check the scopes.

#include <spdlog/spdlog.h>

#include "core/base64.hpp"
#include "desktop/commands.hpp"
#include "desktop/file_scope.hpp"
#include "shell/bridge_protocol.hpp"

namespace orvane::desktop {

namespace {

// Throws instead of returning, so the handler stops here and callers need no return after it.
[[noreturn]] void bad_arg(Invocation& inv, std::string_view key, std::string_view reason) {
  throw ArgsError("invalid args `" + std::string(key) + "` for command `" + std::string(inv.args.command()) +
                  "`: " + std::string(reason));
}

// `data`: the bytes as Base64 text (how ui/core/shell sends a Uint8Array); a JSON array of numbers
// would cost some 40 bytes of memory per byte on the way.
std::string read_bytes(Invocation& inv, std::string_view key) {
  std::string text = inv.args.string(key);
  // Base64 turns each started group of three bytes into four characters: a limit of 4 bytes would
  // allow (4 + 2) / 3 * 4 = 8 characters. Checking the text length first keeps a payload beyond
  // that from being decoded into a second buffer.
  if (text.size() > (kMaxPageFileBytes + 2) / 3 * 4) bad_arg(inv, key, "more bytes than a page may write at once");
  std::string bytes;
  if (Status decoded = base64::decode(text, bytes); !decoded) bad_arg(inv, key, "expected Base64 text");
  return bytes;
}

}  // namespace

std::string file_uri(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  // The type must be unsigned: a negative char would make c >> 4 index before the start of kHex.
  for (unsigned char c : path) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool opener_url_allowed(const shell::CapabilitySet& capabilities, std::string_view url) {
  for (unsigned char c : url) {
    // Blanks, control characters and DEL are refused before opener_allows is asked; bytes from
    // 0x80 up are left to it.
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return capabilities.opener_allows(url);
}

// The handlers keep a reference to s, so the services must outlive the command table; this holds
// for the other two plug-ins as well.
void install_fs_plugin(CommandTable& plugins, DesktopServices& s) {
  plugins.define("plugin:fs|read_file", Runs::Task, [&s](Invocation& inv) -> Answer {
    std::string path = inv.args.string("path");
    auto bytes = s.files->read(inv.window_label, path);
    if (!bytes) return make_error(bytes.error());
    return Json(base64::encode(*bytes));
  });
  plugins.define("plugin:fs|write_file", Runs::Task, [&s](Invocation& inv) -> Answer {
    std::string path = inv.args.string("path");
    // A payload that fails to decode throws here, before the file is touched.
    std::string bytes = read_bytes(inv, "data");
    if (Status written = s.files->write(inv.window_label, path, bytes); !written) return make_error(written.error());
    return Json(nullptr);
  });
  plugins.define("plugin:fs|exists", Runs::Task, [&s](Invocation& inv) -> Answer {
    std::string path = inv.args.string("path");
    auto exists = s.files->exists(inv.window_label, path);
    if (!exists) return make_error(exists.error());
    return Json(*exists);
  });
}

void install_notification_plugin(CommandTable& plugins, DesktopServices& s) {
  // The handlers below copy this lambda because the local is gone once the function returns. An
  // error from the port counts as unavailable, and the server is asked anew on every call.
  auto available = [&s] {
    auto server = s.port.notification_server(kAvailabilityWait);
    return server && server->available;
  };
  plugins.define("plugin:notification|is_permission_granted", Runs::Task,
                 [available](Invocation&) -> Answer { return Json(available()); });
  // No prompt is shown: the answer is worked out just as for permission_state.
  plugins.define("plugin:notification|request_permission", Runs::Task,
                 [available](Invocation&) -> Answer { return Json(available() ? "granted" : "denied"); });
  plugins.define("plugin:notification|permission_state", Runs::Task,
                 [available](Invocation&) -> Answer { return Json(available() ? "granted" : "denied"); });
  plugins.define("plugin:notification|notify", Runs::Task, [&s](Invocation& inv) -> Answer {
    const Json& options = inv.args.record("options");
    auto text = [&](const char* key, bool required) -> std::string {
      auto it = options.find(key);
      // A null field counts as missing, which is an error for title and an empty string for body.
      // An empty title is accepted.
      if (it == options.end() || it->is_null()) {
        if (required) bad_arg(inv, "options", std::string("missing field `") + key + "`");
        return "";
      }
      if (!it->is_string()) bad_arg(inv, "options", std::string("expected a string in field `") + key + "`");
      return it->get<std::string>();
    };
    std::string title = text("title", true);
    std::string body = text("body", false);
    auto server = s.port.notification_server(kShowWait);
    if (!server || !server->available) return make_error("no notification server answers");
    NotificationRequest request = make_notification(title, body, std::nullopt, s.ids);
    // Escaping follows the trimming and cutting in make_notification, so the cut cannot split an
    // entity.
    request.body = body_for_server(request.body, *server);
    auto shown = s.port.show_notification(request, kShowWait);
    if (!shown) return make_error(shown.error());
    // Success needs an explicit true; an empty answer is treated like false.
    if (!shown->value_or(false)) return make_error("the notification was not shown");
    return Json(nullptr);
  });
}

void install_opener_plugin(CommandTable& plugins, DesktopServices& s) {
  plugins.define("plugin:opener|open_url", Runs::Task, [&s](Invocation& inv) -> Answer {
    std::string url = inv.args.string("url");
    if (!opener_url_allowed(*s.capabilities, url)) return make_error("Not allowed to open url " + url);
    if (Status opened = s.port.open_uri(url); !opened) return make_error(opened.error());
    return Json(nullptr);
  });
  plugins.define("plugin:opener|reveal_item_in_dir", Runs::Task, [&s](Invocation& inv) -> Answer {
    std::string path = inv.args.string("path");
    if (!s.files->allows(inv.window_label, path)) return make_error("forbidden path: " + path);
    // The file's folder in the file manager.
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (Status opened = s.port.open_uri(file_uri(folder)); !opened) return make_error(opened.error());
    return Json(nullptr);
  });
}

}  // namespace orvane::desktop
