#include "updater/app_support.hpp"

#include <cstdlib>
#include <system_error>

namespace orvane::updater {

Result<std::filesystem::path> running_program_path() {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return make_error("cannot find the running program: " + ec.message());
  return path;
}

std::filesystem::path test_extra_ca_file() {
#ifdef ORVANE_UPDATER_TEST_CA
  if (const char* file = std::getenv("ORVANE_UPDATER_TEST_CA_FILE"); file && *file) return file;
#endif
  return {};
}

}  // namespace orvane::updater
