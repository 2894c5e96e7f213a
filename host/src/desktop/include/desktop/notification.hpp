#pragma once
// Desktop notifications: what one notification carries, the summary of the notification settings
// the page reads, and the fallback program's argument list. The server itself (libnotify over the
// session bus) is behind shell::desktop.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/command.hpp"

namespace orvane::desktop {

// Texts longer than this are cut (at a character boundary) before they reach the notification
// server or the fallback program's argument list, which the kernel caps per argument.
inline constexpr std::size_t kMaxTitleBytes = 1024;
inline constexpr std::size_t kMaxBodyBytes = 16 * 1024;

struct NotificationRequest {
  std::string id;
  std::string title;
  std::string body;
  bool play_sound = true;
};

// Identifiers "brenvo-<ms since the epoch>-<n>": the per-process counter keeps two notifications of
// the same millisecond apart. Thread-safe.
class NotificationIds {
 public:
  using Clock = std::function<std::int64_t()>;  // milliseconds since the epoch
  NotificationIds();
  explicit NotificationIds(Clock clock) : m_clock(std::move(clock)) {}
  std::string next();

 private:
  Clock m_clock;
  std::atomic<std::uint64_t> m_counter{0};
};

// Trimmed, NUL-free, capped title and body; sound unless `play_sound` is false.
NotificationRequest make_notification(std::string_view title, std::string_view body,
                                      std::optional<bool> play_sound, NotificationIds& ids);

// Whether a notification server answered on the session bus, and what it can do.
struct NotificationServer {
  bool available = false;
  std::string name;
  std::vector<std::string> capabilities;
  bool has(std::string_view capability) const;
};

// MacNotificationSettingsSummary (snake_case keys). No server: the fixed "unbundled" summary, which
// makes the page take its fallback notification.
Json settings_summary(const NotificationServer& server);

// The body as the server should receive it: servers that read markup get &, < and > escaped, so a
// message shows literally.
std::string body_for_server(std::string_view body, const NotificationServer& server);

// The fallback: `notify-send` with the texts as separate arguments after "--", never through a
// shell, so a text is never read as an option or a command. It plays no sound.
std::vector<std::string> notify_send_argv(std::string_view app_name, const NotificationRequest& request);

}  // namespace orvane::desktop
