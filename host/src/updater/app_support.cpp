/*
 * Reads facts about the current process from procfs: the executable's path and its start
 * arguments, plus a CA file path that only builds with the test macro can return.
 */
#include "updater/app_support.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace orvane::updater {

// Linux adds " (deleted)" to this link's text once the running file is unlinked or replaced, so
// read it before an update is installed.
Result<std::filesystem::path> running_program_path() {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return make_error("cannot find the running program: " + ec.message());
  return path;
}

std::vector<std::string> running_program_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < all.size()) {
    // Each argument ends in a NUL, so "app\0-x\0\0" yields "app", "-x" and an empty argument,
    // which is kept.
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.emplace_back(all, start, end - start);
    start = end + 1;
  }
  if (!args.empty()) args.erase(args.begin());
  return args;
}

std::filesystem::path test_extra_ca_file() {
#ifdef ORVANE_UPDATER_TEST_CA
  if (const char* file = std::getenv("ORVANE_UPDATER_TEST_CA_FILE"); file && *file) return file;
#endif
  return {};
}

}  // namespace orvane::updater
