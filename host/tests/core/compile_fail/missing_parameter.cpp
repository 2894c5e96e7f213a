// A body that leaves a declared parameter out does not compile.
#include "core/command_list.hpp"

void define(orvane::CommandTable& table) {
  orvane::define_command<"show_macos_notification">(
      table, [](const std::string&, const std::string&) -> orvane::Answer { return orvane::Json(nullptr); });
}
