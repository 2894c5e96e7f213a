#include "config/app_config.hpp"

#include <cstdlib>
#include <optional>

namespace orvane::config {

namespace fs = std::filesystem;

const DesktopAppConfig& app_config() {
  static const DesktopAppConfig config = [] {
    DesktopAppConfig c;
    c.product_name = "Orvane";
    c.version = ORVANE_VERSION;
    c.identifier = "com.zarn.orvane.desktop";
    c.frontend_dist = "../dist";
    c.dev_url = "http://localhost:5173/";
    c.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                      "icons/icon.ico"};
    c.content_security_policy = false;
    c.updater.endpoints = {};
    // A deployment setting (ORVANE_UPDATER_PUBLIC_KEY at configure time).
    c.updater.public_key = ORVANE_UPDATER_PUBLIC_KEY;
    c.updater.windows_install_mode = "passive";
    c.package.name = c.product_name;
    c.package.version = c.version;
    c.package.version_major = ORVANE_VERSION_MAJOR;
    c.package.version_minor = ORVANE_VERSION_MINOR;
    c.package.version_patch = ORVANE_VERSION_PATCH;
    c.package.authors = "Halvarn";
    c.package.description = "Orvane桌面端";
    c.package.package_name = "orvane";
    return c;
  }();
  return config;
}

Result<AppDirs> resolve_app_dirs(const char* xdg_data_home, const char* xdg_cache_home, const char* home,
                                 std::string_view identifier) {
  auto absolute = [](const char* value) -> std::optional<fs::path> {
    if (value == nullptr || *value == '\0') return std::nullopt;
    fs::path p(value);
    if (!p.is_absolute()) return std::nullopt;
    return p;
  };
  const auto home_dir = absolute(home);
  fs::path data_base;
  fs::path cache_base;
  if (auto d = absolute(xdg_data_home)) {
    data_base = *d;
  } else if (home_dir) {
    data_base = *home_dir / ".local" / "share";
  } else {
    return make_error("no home directory: neither XDG_DATA_HOME nor HOME is an absolute path");
  }
  if (auto c = absolute(xdg_cache_home)) {
    cache_base = *c;
  } else if (home_dir) {
    cache_base = *home_dir / ".cache";
  } else {
    return make_error("no home directory: neither XDG_CACHE_HOME nor HOME is an absolute path");
  }
  AppDirs dirs;
  dirs.data = data_base / identifier;
  dirs.cache = cache_base / identifier;
  dirs.logs = dirs.data / "logs";
  return dirs;
}

Result<AppDirs> resolve_app_dirs() {
  return resolve_app_dirs(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"),
                          app_config().identifier);
}

}  // namespace orvane::config
