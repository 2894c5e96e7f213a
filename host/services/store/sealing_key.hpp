#pragma once
// Where the installation's sealing key comes from: the Secret Service (libsecret) when one answers
// within a bounded wait, else a random 32-byte key in a 0600 file in the app data directory. The data
// directory is shared by every instance, so all instances, which share the remembered accounts, seal
// with the same key.
//
// Creation is serialised across processes by a lock file beside the key file, and the key is read
// back after storing, because the Secret Service replaces an existing item instead of refusing it:
// two processes starting together on a fresh keychain must end with one shared key.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.hpp"
#include "store/sealing.hpp"

namespace orvane::sealing {

inline constexpr const char* kKeyFileName = "sealing.key";
inline constexpr const char* kKeyLockFileName = "sealing.key.lock";

enum class KeySource { Keychain, File };

// The keychain as the key loader sees it: secret items named by their purpose, which can be read
// and written. The app talks to the Secret Service; tests put in a keychain that comes and goes.
class Keychain {
 public:
  struct NotFound {};
  struct Unavailable {
    std::string reason;
  };
  using Lookup = std::variant<std::string, NotFound, Unavailable>;

  virtual ~Keychain() = default;
  virtual Lookup lookup(std::string_view purpose) = 0;
  // Adds the item, or replaces the one with the same purpose.
  virtual Status store(std::string_view purpose, std::string_view label, std::string_view secret) = 0;
};

// The Secret Service (libsecret), each call bounded by `timeout`.
std::shared_ptr<Keychain> secret_service_keychain(std::chrono::milliseconds timeout);

inline constexpr const char* kKeyPurpose = "local-store-sealing-key";
// Keys that sealed values earlier (a key file made while the keychain was away), Base64 separated
// by blanks. Values that open only under one of them are sealed again under the current key.
inline constexpr const char* kRetiredKeysPurpose = "local-store-sealing-key-retired";

struct KeyOptions {
  std::filesystem::path data_dir;  // holds the fallback key file and the creation lock
  bool use_keychain = true;        // false: the file key only (tests, machines without a keychain)
  std::chrono::milliseconds keychain_timeout{2000};  // per Secret Service call
  std::shared_ptr<Keychain> keychain{};  // the Secret Service when empty
};

struct LoadedKey {
  Key key;  // seals every new value
  KeySource source = KeySource::File;
  std::vector<Key> previous{};  // other keys that earlier values may be sealed with
};

// Reads the key, creating it on first use. Blocks for at most a few keychain time-outs.
//
// The installation keeps one key. When the keychain answers, its key is the key; a key file left
// from a run without the keychain is moved into the keychain (as the key when the keychain holds
// none yet, else among the retired keys), so the values sealed with it stay readable and the file
// goes. Only when no keychain answers is the key file used (or made).
// Errors start with "load sealing key failed: ".
Result<LoadedKey> load_key(const KeyOptions& options);

}  // namespace orvane::sealing
