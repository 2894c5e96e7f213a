#pragma once
// The application directories, named by the application identifier under the XDG base directories.
// The one resolver of the program: the shell, the setup hook and every area take their directories
// from what it answers.

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace orvane {

// Instances other than the default keep their profile folders here, one per instance, inside the data
// directory.
inline constexpr std::string_view kProfilesDirName = "profiles";

struct AppDirs {
  std::filesystem::path data;    // $XDG_DATA_HOME/<identifier>   (default ~/.local/share/<identifier>)
  std::filesystem::path cache;   // $XDG_CACHE_HOME/<identifier>  (default ~/.cache/<identifier>)
  std::filesystem::path log;     // <data>/logs
  std::filesystem::path config;  // $XDG_CONFIG_HOME/<identifier> (default ~/.config/<identifier>)
};

// The directories from the environment. Relative XDG values are ignored, as the XDG base-directory
// rules say. Fails when a directory has neither an absolute XDG value nor an absolute HOME to fall
// back on.
Result<AppDirs> resolve_app_dirs(std::string_view identifier);

// The same from explicit values (nullptr: unset).
struct XdgEnvironment {
  const char* data_home = nullptr;
  const char* cache_home = nullptr;
  const char* config_home = nullptr;
  const char* home = nullptr;
};
Result<AppDirs> resolve_app_dirs(const XdgEnvironment& env, std::string_view identifier);

}  // namespace orvane
