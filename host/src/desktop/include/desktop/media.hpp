#pragma once
// Camera and microphone access. Linux has no system-wide privacy gate for capture devices: what the
// desktop can say is whether a device is there, and the real gate is the web view's own permission
// request (granted to the app's pages only, see the shell's page policies).

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace orvane::desktop {

enum class MediaKind { Camera, Microphone };

// "camera" or "microphone" after trimming white space; exact lower case. Anything else: nullopt.
std::optional<MediaKind> parse_media_kind(std::string_view raw);

// The words of MediaPermissionState.
inline constexpr const char* kMediaEnabled = "enabled";
inline constexpr const char* kMediaDisabled = "disabled";
inline constexpr const char* kMediaNotDetermined = "not_determined";
inline constexpr const char* kMediaUnsupported = "unsupported";

// Where capture devices appear: V4L2 video nodes and ALSA capture nodes under `dev_root` ("/dev"
// in the app, a temporary directory in tests).
class MediaDevices {
 public:
  explicit MediaDevices(std::filesystem::path dev_root = "/dev") : m_root(std::move(dev_root)) {}
  bool present(MediaKind kind) const;

 private:
  std::filesystem::path m_root;
};

// The status word for a kind as the page sends it: "unsupported" for an unrecognised kind;
// "enabled" when a device of that kind is present (the app's pages are always let through by the web
// view); "not_determined" when none is attached yet, so the page asks and reports a missing device.
using DevicePresence = std::function<bool(MediaKind)>;
const char* media_permission_status(std::string_view raw_kind, const DevicePresence& present);
// The answer to a request: true when the kind is known and a device is present.
bool media_permission_request(std::string_view raw_kind, const DevicePresence& present);

}  // namespace orvane::desktop
