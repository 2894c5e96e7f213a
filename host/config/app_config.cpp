/*
 * Fills one DesktopAppConfig with compiled-in values, in a lambda that runs on the first call, and
 * hands each caller a const reference to that same object.
 */
#include "config/app_config.hpp"


namespace orvane::config {

const DesktopAppConfig& app_config() {
  // Initialisation of a local static is thread-safe, so concurrent first callers wait for one
  // finished object.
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
    // Copied from the fields set above, so those assignments must come first.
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

}  // namespace orvane::config
