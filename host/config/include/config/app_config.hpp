#pragma once
// The configuration compiled into the host: names, version, identifier and updater settings. Pure
// data; nothing here reads a file.

#include <string>
#include <string_view>
#include <vector>

namespace orvane::config {

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // empty: the check command names the manifest URL each time
  std::string public_key;              // Base64 of a minisign public-key file (152 characters)
  std::string windows_install_mode;    // "passive"
};

struct PackageInfo {
  std::string name;         // "Orvane"
  std::string version;      // "1.4.3"
  int version_major = 0;
  int version_minor = 0;
  int version_patch = 0;
  std::string authors;      // "Halvarn"
  std::string description;  // "Orvane桌面端"
  std::string package_name; // "orvane"
};

struct DesktopAppConfig {
  std::string product_name;     // "Orvane": window titles, the app name the shell reports
  std::string version;          // "1.4.3"
  std::string identifier;       // "com.zarn.orvane.desktop"
  std::string frontend_dist;    // "../dist", relative to the host folder
  std::string dev_url;          // "http://localhost:5173/", development builds only
  std::vector<std::string> bundle_icons;
  bool content_security_policy = false;  // pages are served without a policy
  UpdaterSettings updater;
  PackageInfo package;
};

// Built once, on first use; lives until the process ends.
const DesktopAppConfig& app_config();

}  // namespace orvane::config
