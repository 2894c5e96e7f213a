#pragma once
// Where the installation's sealing key comes from: the Secret Service (libsecret) when one answers
// within a bounded wait, else a random 32-byte key in a 0600 file in the app data directory. The data
// directory is shared by every instance, so all instances, which share the remembered accounts, seal
// with the same key.
//
// The Secret Service has no create-if-absent: it replaces an item with the same attributes. So the
// key is only ever made, stored or moved while holding a lock on a file beside the key file, and read
// back after storing: two processes starting together on a fresh keychain end with one shared key. A
// process that cannot get the lock (its holder may be stopped) reads the key as it stands and makes
// nothing; with no key yet, its load fails and is tried again on the next use. The key file itself
// is made by linking a complete temporary file into place, which fails when one exists already.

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
  // Removes the item with this purpose; none there counts as done.
  virtual Status remove(std::string_view purpose) = 0;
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
  // How long to wait for another process that holds the key lock; zero: long enough for every
  // keychain call that process may make.
  std::chrono::milliseconds lock_wait{0};
};

// A key file in use: a shared lock on it for as long as the process seals with its key, so that no
// other process moves the file into the keychain and forgets its key meanwhile.
class KeyFileUse;

struct LoadedKey {
  Key key;  // seals every new value
  KeySource source = KeySource::File;
  std::vector<Key> previous{};  // other keys that earlier values may be sealed with
  std::shared_ptr<KeyFileUse> file_use{};  // held while `key` is the key file's
};

// Reads the key, creating it on first use. Blocks for at most a few keychain time-outs.
//
// The installation keeps one key. When the keychain answers, its key is the key; a key file left
// from a run without the keychain is moved into the keychain (as the key when the keychain holds
// none yet, else among the retired keys), so the values sealed with it stay readable and the file
// goes. Only when no keychain answers is the key file used (or made).
// Errors start with "load sealing key failed: ".
Result<LoadedKey> load_key(const KeyOptions& options);

// Forgets the earlier keys that no stored value needs any more. `examined` are the earlier keys the
// caller tried on every stored value, `needed` those that some value still opens under only. A key
// retired since (not examined) stays, and so does the key of a key file still present. Changes the
// keychain only while holding the key lock.
Status forget_earlier_keys(const KeyOptions& options, const std::vector<Key>& examined,
                           const std::vector<Key>& needed);

}  // namespace orvane::sealing
