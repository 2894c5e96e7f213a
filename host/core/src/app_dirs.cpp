/*
 * Works out the per-application data, cache, log and config directories from environment values.
 * Each base comes from its own variable when that holds an absolute path, otherwise from a fixed
 * folder under the home directory, and the first base with neither source ends the call with an
 * error.
 */
#include "core/app_dirs.hpp"

#include <cstdlib>
#include <optional>
#include <string>

namespace orvane {

namespace fs = std::filesystem;

namespace {

// Unset, empty and relative values all give nullopt, so a relative XDG_CACHE_HOME counts as absent
// and the fallback applies.
std::optional<fs::path> absolute(const char* value) {
  if (value == nullptr || *value == '\0') return std::nullopt;
  fs::path p(value);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

// The base directory named by `variable`, or `fallback` under the home directory.
Result<fs::path> base_dir(const char* value, const std::optional<fs::path>& home, const fs::path& fallback,
                          std::string_view variable) {
  if (auto dir = absolute(value)) return *dir;
  if (home) return *home / fallback;
  return make_error("no home directory: neither " + std::string(variable) + " nor HOME is an absolute path");
}

}  // namespace

Result<AppDirs> resolve_app_dirs(const XdgEnvironment& env, std::string_view identifier) {
  // A missing home is no error yet: with all three XDG variables absolute, HOME is not needed.
  const auto home = absolute(env.home);
  auto data = base_dir(env.data_home, home, fs::path(".local") / "share", "XDG_DATA_HOME");
  if (!data) return make_error(data.error());
  auto cache = base_dir(env.cache_home, home, ".cache", "XDG_CACHE_HOME");
  if (!cache) return make_error(cache.error());
  auto config = base_dir(env.config_home, home, ".config", "XDG_CONFIG_HOME");
  if (!config) return make_error(config.error());
  AppDirs dirs;
  // `identifier` must be relative, since appending an absolute path with / would discard the base.
  dirs.data = *data / identifier;
  dirs.cache = *cache / identifier;
  dirs.log = dirs.data / "logs";
  dirs.config = *config / identifier;
  return dirs;
}

Result<AppDirs> resolve_app_dirs(std::string_view identifier) {
  return resolve_app_dirs(XdgEnvironment{std::getenv("XDG_DATA_HOME"), std::getenv("XDG_CACHE_HOME"),
                                         std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")},
                          identifier);
}

}  // namespace orvane
