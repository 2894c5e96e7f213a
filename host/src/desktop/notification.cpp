/*
 * Builds notification requests and fits them to the server that will show them. make_notification
 * numbers a request and cleans its texts; body_for_server then escapes a body if the server reads
 * markup, and settings_summary turns the same server record into a JSON report of what it can do.
 * The id generator's counter is the only state that changes between calls.
 */
#include "desktop/notification.hpp"

#include <algorithm>

#include "core/text.hpp"

namespace orvane::desktop {

NotificationIds::NotificationIds()
    : m_clock([] {
        // The default clock counts milliseconds since the epoch and gives 0 when the system time
        // lies before it.
        auto since = std::chrono::system_clock::now().time_since_epoch();
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
        return ms < 0 ? std::int64_t{0} : static_cast<std::int64_t>(ms);
      }) {}

std::string NotificationIds::next() {
  // The counter keeps ids of one generator apart within the same millisecond, as in brenvo-1000-1
  // and brenvo-1000-2. Relaxed order is enough because no other data is published through it.
  std::uint64_t n = m_counter.fetch_add(1, std::memory_order_relaxed) + 1;
  std::int64_t ms = std::max<std::int64_t>(0, m_clock());
  return "brenvo-" + std::to_string(ms) + "-" + std::to_string(n);
}

namespace {

// NUL cannot travel in a D-Bus string or a program argument: each becomes U+FFFD.
std::string replace_nul(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\0') {
      out += "\xEF\xBF\xBD";
    } else {
      out += c;
    }
  }
  return out;
}

std::string clean(std::string_view text, std::size_t max_bytes) {
  // Trimming comes before the cut, so leading blanks do not use up the byte limit.
  return text::truncate_utf8(text::trim(replace_nul(text)), max_bytes);
}

}  // namespace

NotificationRequest make_notification(std::string_view title, std::string_view body,
                                      std::optional<bool> play_sound, NotificationIds& ids) {
  NotificationRequest request;
  request.id = ids.next();
  // A NUL replaced first, so trimming sees the same characters the server will.
  request.title = clean(title, kMaxTitleBytes);
  request.body = clean(body, kMaxBodyBytes);
  request.play_sound = play_sound.value_or(true);
  return request;
}

bool NotificationServer::has(std::string_view capability) const {
  return std::find(capabilities.begin(), capabilities.end(), capability) != capabilities.end();
}

Json settings_summary(const NotificationServer& server) {
  if (!server.available) {
    return Json{{"available", false},          {"authorization_status", "unbundled"},
                {"alert_setting", "unknown"},  {"sound_setting", "unknown"},
                {"badge_setting", "unknown"},  {"notification_center_setting", "unknown"},
                {"alert_style", "unknown"}};
  }
  // A desktop notification server needs no authorisation: if it answers, banners show.
  return Json{{"available", true},
              {"authorization_status", "authorized"},
              {"alert_setting", "enabled"},
              {"sound_setting", server.has("sound") ? "enabled" : "not_supported"},
              {"badge_setting", "not_supported"},
              {"notification_center_setting", server.has("persistence") ? "enabled" : "not_supported"},
              {"alert_style", "banner"}};
}

std::string body_for_server(std::string_view body, const NotificationServer& server) {
  // Without body-markup, escapes would appear on screen as literal text. With it, the three bytes
  // a<b grow to six, so the result can exceed the limit the body was cut to.
  if (!server.has("body-markup")) return std::string(body);
  std::string out;
  out.reserve(body.size());
  for (char c : body) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::vector<std::string> notify_send_argv(std::string_view app_name, const NotificationRequest& request) {
  // The bare -- ends the options, so a title that begins with a dash is still taken as text. The
  // body goes out as it stands, so any escaping must already be done.
  return {"notify-send",
          "--app-name=" + std::string(app_name),
          "--hint=boolean:suppress-sound:true",
          "--",
          request.title,
          request.body};
}

}  // namespace orvane::desktop
