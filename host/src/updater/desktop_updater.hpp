#pragma once
// The self-updater behind `desktop_update_check` and `desktop_update_install`: checks a manifest
// given per call, keeps the found update in `PendingDesktopUpdate`, and installs it with progress
// events, a signature check against the configured public key, an atomic replacement of the
// installed program and a restart.

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/result.hpp"
#include "updater/https_client.hpp"
#include "updater/manifest.hpp"
#include "updater/minisign.hpp"
#include "updater/restart.hpp"

namespace orvane::updater {

// Managed state: the update found by the latest successful check, until an install takes it.
class PendingDesktopUpdate {
 public:
  void put(std::optional<UpdateRelease> release);
  std::optional<UpdateRelease> take();
  bool holds() const;

 private:
  mutable std::mutex m_mutex;
  std::optional<UpdateRelease> m_release;
};

struct UpdaterSettings {
  std::string current_version;  // the running version, "1.4.3"
  std::string public_key;       // Base64 of the minisign public key file (build configuration)
  std::filesystem::path installed_program;  // the file to replace, resolved at start-up
  HttpsOptions https;           // 30 s, 30 min per download; an extra CA only in test builds
};

// A release whose signature's trusted comment checked out against the public key.
struct SignedRelease {
  MinisignPublicKey key;
  MinisignSignature signature;
  std::string version;  // as the trusted comment names it, equal to the manifest's
  Version parsed_version;
};

// `{event, data}` messages of the install channel.
using UpdateEventSink = std::function<void(const nlohmann::json& message)>;

class DesktopUpdater {
 public:
  DesktopUpdater(UpdaterSettings settings, PendingDesktopUpdate& pending, Restarter& restarter);

  // Answers {version, notes} or null; errors are the page's texts.
  Result<nlohmann::json> check(const std::string& manifest_url);

  // Does not come back from a successful restart; answers the failure's text otherwise.
  Result<nlohmann::json> install(const UpdateEventSink& on_event);

  const UpdaterSettings& settings() const { return m_settings; }

 private:
  Result<SignedRelease> signed_release(const UpdateRelease& release) const;

  UpdaterSettings m_settings;
  PendingDesktopUpdate& m_pending;
  Restarter& m_restarter;
};

}  // namespace orvane::updater
