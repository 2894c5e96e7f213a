#include "run_config.hpp"

#include <string_view>

#include "commands/builtin.hpp"
#include "core/text.hpp"

#ifdef ORVANE_TEST_HOOKS
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <vector>
#endif

namespace orvane::app {

#ifdef ORVANE_TEST_HOOKS
namespace {

// The file an environment variable names, or nothing when the variable is unset or empty.
std::optional<std::string> file_named_by(const char* variable) {
  const char* path = std::getenv(variable);
  if (path == nullptr || *path == '\0') return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string(variable) + ": cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether `origin` is a plain origin: http(s) or ws(s), then only host and port characters.
bool plain_origin(std::string_view origin) {
  std::string_view rest;
  for (std::string_view scheme : {"http://", "https://", "ws://", "wss://"}) {
    if (origin.starts_with(scheme)) rest = origin.substr(scheme.size());
  }
  if (rest.empty()) return false;
  return std::all_of(rest.begin(), rest.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view(".*:[]-").find(c) != std::string_view::npos;
  });
}

// The same rule the build applies to the built-in origins: "<kind> <origin>" lines of plain origins
// only, so nothing in the file can add a directive to the policy.
config::PageOrigins parse_origins(const std::string& text) {
  config::PageOrigins origins;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string line(orvane::text::trim(std::string_view(text).substr(start, end - start)));
    start = end + 1;
    if (line.empty()) continue;
    const std::size_t space = line.find(' ');
    const std::string_view kind = std::string_view(line).substr(0, space);
    const std::string_view origin = space == std::string::npos ? std::string_view() : std::string_view(line).substr(space + 1);
    std::vector<std::string>* list = kind == "platform" ? &origins.platform
                                     : kind == "chat"    ? &origins.chat
                                     : kind == "weather" ? &origins.weather
                                     : kind == "frame"   ? &origins.frame
                                                         : nullptr;
    if (list == nullptr || !plain_origin(origin)) throw std::runtime_error("ORVANE_TEST_PAGE_ORIGINS: unexpected line: " + line);
    list->emplace_back(origin);
  }
  return origins;
}

}  // namespace
#endif

std::string runtime_payload_for_run() {
#ifdef ORVANE_TEST_HOOKS
  if (auto text = file_named_by("ORVANE_TEST_RUNTIME_PAYLOAD")) return std::string(orvane::text::trim(*text));
#endif
  return std::string(commands::runtime_config_payload());
}

config::PageOrigins page_origins_for_run() {
#ifdef ORVANE_TEST_HOOKS
  if (auto text = file_named_by("ORVANE_TEST_PAGE_ORIGINS")) return parse_origins(*text);
#endif
  return config::page_origins();
}

}  // namespace orvane::app
