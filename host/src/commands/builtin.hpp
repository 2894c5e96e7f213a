#pragma once
// The table of the program's own 36 commands: names, argument lists and where each body runs.
//
// Start-up order for the app:
//   orvane::CommandTable table;
//   orvane::commands::register_builtin_commands(table);   // all 36 names + the bodies held here
//   orvane::register_instance_commands(table, instance_state);  // host/src/instances
//   orvane::register_logging_commands(table, log_dir);          // host/src/logging
//   ... every other area's register_<area>_commands(table, ...) replaces its stubs.
// A name whose area has not registered a body answers "<name> is not available in this build" after
// reading its arguments, so the page sees the same argument errors as with the real body.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/command.hpp"

namespace orvane::commands {

enum class ArgType { String, Boolean, Integer, OptionalString, OptionalBoolean, Record, Channel };

struct Param {
  std::string_view key;
  ArgType type;
};

struct CommandSpec {
  std::string_view name;
  Runs runs;
  std::vector<Param> params;  // in the order the body reads them
};

// All 36 commands, in the order of the command table.
const std::vector<CommandSpec>& command_specs();

// The spec of one command, or nullptr.
const CommandSpec* find_spec(std::string_view name);

// Reads every parameter of `spec` in order (throwing ArgsError at the first bad one) and answers the
// values read as a JSON object keyed like the arguments; absent optionals are left out, a channel
// reads as {"__channel__": id}.
Json read_listed_args(const CommandSpec& spec, CommandArgs& args);

// Defines every listed command with a stub that reads its arguments and answers
// "<name> is not available in this build".
void define_unavailable_commands(CommandTable& table);

// Defines `name` with the Runs of its row in the table. Throws std::logic_error for an unlisted name,
// so a typo cannot add a command the page never calls.
void define_listed(CommandTable& table, std::string_view name, CommandBody body);

// The runtime configuration payload built into this binary (empty when the build was given none).
std::string_view runtime_config_payload();

// The stubs, then the bodies this table holds itself: the four Windows-only commands (fixed answers
// on this platform) and `load_runtime_secret_payload`, which answers `payload` unchanged.
void register_builtin_commands(CommandTable& table, std::string payload);
inline void register_builtin_commands(CommandTable& table) {
  register_builtin_commands(table, std::string(runtime_config_payload()));
}

}  // namespace orvane::commands
