#include "commands/builtin.hpp"

#include <utility>

#include "core/command_list.hpp"

namespace orvane::commands {

void register_builtin(CommandTable& table, std::string payload) {
  // The Windows-only commands answer fixed values on this platform; their arguments are still read,
  // so a call without `kind` fails like everywhere else.
  define_command<"get_windows_privacy_permission_status">(
      table, [](const std::string&) -> Answer { return Json("unsupported"); });
  define_command<"open_windows_privacy_settings">(table, [](const std::string&) -> Answer { return Json(false); });
  define_command<"reset_windows_webview_permission_cache">(table, []() -> Answer { return Json(false); });
  define_command<"apply_windows_rounded_corners">(table, []() -> Answer { return Json(nullptr); });

  define_command<"load_runtime_secret_payload">(table,
                                                [payload = std::move(payload)]() -> Answer { return Json(payload); });
}

}  // namespace orvane::commands
