// A body that takes another type than the declared one (a bool for the declared integer) does not compile.
#include "core/command_list.hpp"

void define(orvane::CommandTable& table) {
  orvane::define_command<"set_main_tray_unread_count">(table, [](bool) -> orvane::Answer { return orvane::Json(nullptr); });
}
