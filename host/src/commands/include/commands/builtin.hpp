#pragma once
// The bodies the command table holds itself: the four Windows-only commands (fixed answers on this
// platform) and `load_runtime_secret_payload`. Every other command belongs to an area; the app
// (host/src/app) registers each area's bodies, and the one command list (core/command_list.hpp)
// names them all.

#include <string>
#include <string_view>

#include "core/command.hpp"

namespace orvane::commands {

// The runtime configuration payload built into this binary (empty when the build was given none).
std::string_view runtime_config_payload();

// `load_runtime_secret_payload` answers `payload` unchanged; the host neither decodes nor checks it.
void register_builtin(CommandTable& table, std::string payload = std::string(runtime_config_payload()));

}  // namespace orvane::commands
