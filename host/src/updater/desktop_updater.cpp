/*
 * Finds, downloads and installs a newer signed release in two separate calls. A check fetches the
 * manifest, has the signature vouch for the version and leaves the release in the pending slot; an
 * install empties that slot, repeats the version checks, streams the download to a file, verifies
 * its bytes and only then commits and restarts. The mutex-guarded slot is the only state passed
 * from one call to the other, so an install needs an earlier check that found an update.
 */
#include "updater/desktop_updater.hpp"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "updater/minisign.hpp"
#include "updater/replace.hpp"

namespace orvane::updater {
namespace {

std::string trim_ascii(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

void PendingDesktopUpdate::put(std::optional<UpdateRelease> release) {
  std::lock_guard lock(m_mutex);
  m_release = std::move(release);
}

std::optional<UpdateRelease> PendingDesktopUpdate::take() {
  std::lock_guard lock(m_mutex);
  std::optional<UpdateRelease> out = std::move(m_release);
  // Moving from an optional leaves it engaged with a moved-from value; without the reset, holds()
  // would stay true and a second take would return a hollow release.
  m_release.reset();
  return out;
}

// The answer can be outdated as soon as the lock is released; code that needs the release should
// call take() and test its result.
bool PendingDesktopUpdate::holds() const {
  std::lock_guard lock(m_mutex);
  return m_release.has_value();
}

// The slot and the restarter are kept as references, so both must outlive this object.
DesktopUpdater::DesktopUpdater(UpdaterSettings settings, PendingDesktopUpdate& pending, Restarter& restarter)
    : m_settings(std::move(settings)), m_pending(pending), m_restarter(restarter) {}

// The version a release's signature covers, when it is newer than the running one. The trusted
// comment is checked against the public key first, so the version read from it is the signer's.
Result<SignedRelease> DesktopUpdater::signed_release(const UpdateRelease& release) const {
  auto key = MinisignPublicKey::parse(m_settings.public_key);
  if (!key) return make_error(key.error());
  auto signature = MinisignSignature::parse(release.signature);
  if (!signature) return make_error(signature.error());
  if (auto trusted = verify_trusted_comment(*key, *signature); !trusted) return make_error(trusted.error());
  auto version = signed_version(signature->trusted_comment);
  if (!version) return make_error(version.error());
  auto parsed = Version::parse(*version);
  if (!parsed) return make_error("update signature names an invalid version: " + *version);
  // Compared as text, not as parsed versions, so two spellings of one version count as a mismatch.
  if (*version != release.version) {
    return make_error("update manifest claims version " + release.version + ", but its signature covers version " +
                      *version);
  }
  // This covers the version claim only; the program's bytes are checked in install, which reuses
  // this key and signature.
  return SignedRelease{*key, *signature, *version, *parsed};
}

Result<nlohmann::json> DesktopUpdater::check(const std::string& manifest_url) {
  std::string url = trim_ascii(manifest_url);
  auto scheme = url_scheme(url);
  if (!scheme) return make_error(scheme.error());
  if (*scheme != "https") return make_error("更新地址必须是 HTTPS");

  // Parsed before any request, so an unusable running version fails without network traffic.
  auto running = Version::parse(m_settings.current_version);
  if (!running) return make_error("the running version is not a valid version: " + m_settings.current_version);

  // Nothing below touches the pending slot until the check has an answer: a failed check keeps
  // what an earlier one found.
  HttpsClient client(m_settings.https);
  auto body = client.get(url);
  if (!body) return make_error(body.error());
  auto release = parse_manifest(*body);
  if (!release) return make_error(release.error());
  auto signed_as = signed_release(*release);
  if (!signed_as) {
    spdlog::warn("updater: manifest refused: {}", signed_as.error());
    return make_error(signed_as.error());
  }

  // Strictly newer is required: with 1.4.3 running, a signed 1.4.3 or 1.4.2 gives null, and 1.4.4
  // is offered.
  if (!(signed_as->parsed_version > *running)) {
    spdlog::info("updater: no update (signed {}, running {})", signed_as->version, m_settings.current_version);
    // Clears a release found by an earlier check, so install cannot pick up one that the latest
    // answer no longer offers.
    m_pending.put(std::nullopt);
    return nlohmann::json(nullptr);
  }
  spdlog::info("updater: update {} found", signed_as->version);
  nlohmann::json answer = {{"version", signed_as->version},
                           {"notes", release->notes ? nlohmann::json(*release->notes) : nlohmann::json(nullptr)}};
  // Moves the release away, so it has to follow the answer, which still reads its notes.
  m_pending.put(std::move(release).value());
  return answer;
}

Result<nlohmann::json> DesktopUpdater::install(const UpdateEventSink& on_event) {
  // Taking empties the slot at once: a second install running alongside finds nothing, and after
  // any later failure the page must check again.
  auto release = m_pending.take();
  if (!release) return make_error("没有可安装的更新，请重新检查");

  // A page that has gone away must not stop the download.
  auto send = [&](const nlohmann::json& message) {
    try {
      on_event(message);
    } catch (const std::exception& e) {
      spdlog::info("updater: progress message not delivered: {}", e.what());
    }
  };

  // What is installed is the version the signature covers, and only when it is newer.
  auto signed_as = signed_release(*release);
  // Repeated from the stored release rather than carried over from the check, since the slot keeps
  // only the manifest's data; it also supplies the key and signature used on the payload below.
  if (!signed_as) return make_error(signed_as.error());
  auto running = Version::parse(m_settings.current_version);
  if (!running) return make_error("the running version is not a valid version: " + m_settings.current_version);
  if (!(signed_as->parsed_version > *running)) {
    spdlog::warn("updater: {} refused, not newer than the running {}", signed_as->version, m_settings.current_version);
    return make_error("update " + signed_as->version + " is not newer than the running version " +
                      m_settings.current_version);
  }

  auto file = UpdateFile::create_beside(m_settings.installed_program);
  if (!file) return make_error(file.error());
  spdlog::info("updater: downloading {} ({} bytes)", signed_as->version, release->size);
  DownloadSink sink;
  sink.on_started = [&](std::optional<std::uint64_t> length) {
    send({{"event", "started"},
          {"data", {{"contentLength", length ? nlohmann::json(*length) : nlohmann::json(nullptr)}}}});
  };
  sink.on_chunk = [&](std::string_view chunk) -> Status {
    // The chunk is written before its progress is sent, so the page never counts bytes that failed
    // to reach the file; a write error goes back to the download as this callback's status.
    if (auto written = file->append(chunk); !written) return written;
    send({{"event", "progress"}, {"data", {{"chunkLength", chunk.size()}}}});
    return {};
  };
  HttpsClient client(m_settings.https);
  if (auto s = client.download(release->url, release->size, sink); !s) {
    spdlog::info("updater: download failed: {}", s.error());
    return make_error(s.error());
  }
  // A download can report success and still be short: 900 bytes stored of 1000 announced stops
  // here, before "finished" is sent.
  if (file->size() != release->size) {
    std::string error = "Download request failed: the download ended after " + std::to_string(file->size()) +
                        " of the " + std::to_string(release->size) + " bytes the manifest announced";
    spdlog::info("updater: {}", error);
    return make_error(error);
  }
  // Marks the end of the download only; verification, commit or restart can still fail after the
  // page has seen this event.
  send({{"event", "finished"}});

  // Read back from the file, so the signature is checked against what was stored rather than
  // against the chunks as they arrived.
  auto payload = file->contents();
  if (!payload) return make_error(payload.error());
  if (auto s = verify(signed_as->key, signed_as->signature, *payload); !s) {
    spdlog::info("updater: {} refused: {}", signed_as->version, s.error());
    return make_error(s.error());
  }

  // Must stay after the verification, because this step puts the new file in the installed
  // program's place.
  if (auto s = file->commit(); !s) {
    spdlog::info("updater: install failed: {}", s.error());
    return make_error(s.error());
  }
  spdlog::info("updater: {} installed, restarting", signed_as->version);
  // If the restart fails, the new program is already committed while the old process keeps
  // running, and the caller gets the error.
  if (auto s = m_restarter.restart(m_settings.installed_program); !s) return make_error(s.error());
  return nlohmann::json(nullptr);
}

}  // namespace orvane::updater
