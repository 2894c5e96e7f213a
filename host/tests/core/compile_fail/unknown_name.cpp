// A name that is not in the list (here a typo) does not compile.
#include "core/command_list.hpp"

void define(orvane::CommandTable& table) {
  orvane::define_command<"set_main_tray_unread_cuont">(table, [](std::int64_t) -> orvane::Answer { return orvane::Json(nullptr); });
}
