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

#include "core/result.hpp"
#include "store/sealing.hpp"

namespace orvane::sealing {

inline constexpr const char* kKeyFileName = "sealing.key";
inline constexpr const char* kKeyLockFileName = "sealing.key.lock";

enum class KeySource { Keychain, File };

struct KeyOptions {
  std::filesystem::path data_dir;  // holds the fallback key file and the creation lock
  bool use_keychain = true;        // false: the file key only (tests, machines without a keychain)
  std::chrono::milliseconds keychain_timeout{2000};  // per Secret Service call
};

struct LoadedKey {
  Key key;
  KeySource source = KeySource::File;
};

// Reads the key, creating it on first use. Blocks for at most a few keychain time-outs.
// Errors start with "load sealing key failed: ".
Result<LoadedKey> load_key(const KeyOptions& options);

}  // namespace orvane::sealing
