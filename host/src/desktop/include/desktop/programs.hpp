#pragma once
// Running other programs: always with an argument vector (never a shell), and never waiting without
// a bound.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace orvane::desktop {

// The program's full path when `name` is found on PATH (or is itself a path to an executable).
std::optional<std::filesystem::path> find_program(const std::string& name);

// Runs argv[0] (looked up on PATH) with the rest as its arguments, standard input from /dev/null, and
// waits up to `timeout` for it to end. Answers its exit status (128 + signal when killed), or nullopt
// when it did not end in time (it is killed then). A program that cannot be started answers the
// system's error text.
Result<std::optional<int>> run_program(const std::vector<std::string>& argv, std::chrono::milliseconds timeout);

// Starts argv[0] and does not wait for it; a background thread reaps it when it ends.
Status launch_program(const std::vector<std::string>& argv);

enum class SettingsPane { Notifications, Camera, Microphone };

// The argument vector that opens a desktop settings program on the pane, for the first such program
// installed; nullopt when there is none.
std::optional<std::vector<std::string>> settings_program_for(SettingsPane pane);

}  // namespace orvane::desktop
