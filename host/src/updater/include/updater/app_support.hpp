#pragma once
// What the app hands the updater at start-up besides the build configuration.

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace orvane::updater {

// The file of the running program (resolved through /proc/self/exe), read once at start-up:
// after an update replaced it, the link names a deleted file.
Result<std::filesystem::path> running_program_path();

// The arguments the running program was started with, without the program itself; the restarted
// version gets the same.
std::vector<std::string> running_program_arguments();

// The extra CA file of test builds: the value of ORVANE_UPDATER_TEST_CA_FILE when this build was
// configured with ORVANE_UPDATER_TEST_CA=ON; always empty otherwise, so a release build trusts the
// system store alone whatever its environment says.
std::filesystem::path test_extra_ca_file();

}  // namespace orvane::updater
