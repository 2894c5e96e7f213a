// A body that takes exactly the declared parameters compiles.
#include "core/command_list.hpp"

void define(orvane::CommandTable& table) {
  orvane::define_command<"set_main_tray_unread_count">(table, [](std::int64_t) -> orvane::Answer { return orvane::Json(nullptr); });
}
