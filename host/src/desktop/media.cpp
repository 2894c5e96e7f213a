/*
 * Answers whether the machine has a camera or microphone by looking for matching device nodes
 * under a root directory, without opening any of them. The two permission functions parse the raw
 * kind first and only then call the presence check handed to them, so an unknown word never
 * reaches that check.
 */
#include "desktop/media.hpp"

#include <system_error>

#include "core/text.hpp"

namespace orvane::desktop {

namespace fs = std::filesystem;

std::optional<MediaKind> parse_media_kind(std::string_view raw) {
  std::string_view kind = text::trim(raw);
  if (kind == "camera") return MediaKind::Camera;
  if (kind == "microphone") return MediaKind::Microphone;
  return std::nullopt;
}

namespace {

bool is_char_device(const fs::directory_entry& entry) {
  std::error_code ec;
  return entry.is_character_file(ec);
}

// ALSA names capture PCM nodes pcmC<card>D<device>c.
bool is_alsa_capture(std::string_view name) {
  // The capture node pcmC0D0c passes, while the playback node pcmC0D0p fails on its last letter.
  return name.starts_with("pcmC") && name.size() > 5 && name.back() == 'c';
}

}  // namespace

bool MediaDevices::present(MediaKind kind) const {
  std::error_code ec;
  if (kind == MediaKind::Camera) {
    // Iterating with an error code makes a missing or unreadable directory end the loop and count
    // as no device, instead of throwing.
    for (fs::directory_iterator it(m_root, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->path().filename().native().starts_with("video") && is_char_device(*it)) return true;
    }
    return false;
  }
  for (fs::directory_iterator it(m_root / "snd", ec), end; !ec && it != end; it.increment(ec)) {
    if (is_alsa_capture(it->path().filename().native()) && is_char_device(*it)) return true;
  }
  return false;
}

const char* media_permission_status(std::string_view raw_kind, const DevicePresence& present) {
  auto kind = parse_media_kind(raw_kind);
  if (!kind) return kMediaUnsupported;
  return present(*kind) ? kMediaEnabled : kMediaNotDetermined;
}

bool media_permission_request(std::string_view raw_kind, const DevicePresence& present) {
  auto kind = parse_media_kind(raw_kind);
  return kind && present(*kind);
}

}  // namespace orvane::desktop
