#include "store/sealing_key.hpp"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <spdlog/spdlog.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

namespace orvane::sealing {

class KeyFileUse {
 public:
  explicit KeyFileUse(int fd) : m_fd(fd) {}
  ~KeyFileUse() { ::close(m_fd); }  // closing releases the shared lock
  KeyFileUse(const KeyFileUse&) = delete;
  KeyFileUse& operator=(const KeyFileUse&) = delete;

 private:
  int m_fd;
};

namespace {

namespace fs = std::filesystem;

const SecretSchema* key_schema() {
  static const SecretSchema schema = {
      "com.zarn.orvane.desktop.SealingKey",
      SECRET_SCHEMA_NONE,
      {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

std::string errno_text(int err) { return std::strerror(err); }

// A GCancellable that cancels itself after a time-out. A locked collection with a display set makes
// libsecret wait for a password prompt that may never be answered; the wait must end.
class BoundedCancellable {
 public:
  explicit BoundedCancellable(std::chrono::milliseconds timeout) : m_cancellable(g_cancellable_new()) {
    m_watchdog = std::thread([this, timeout] {
      std::unique_lock lock(m_mutex);
      if (!m_cv.wait_for(lock, timeout, [this] { return m_done; })) g_cancellable_cancel(m_cancellable);
    });
  }
  ~BoundedCancellable() {
    {
      std::lock_guard lock(m_mutex);
      m_done = true;
    }
    m_cv.notify_all();
    m_watchdog.join();
    g_object_unref(m_cancellable);
  }
  BoundedCancellable(const BoundedCancellable&) = delete;
  BoundedCancellable& operator=(const BoundedCancellable&) = delete;
  GCancellable* get() const { return m_cancellable; }

 private:
  GCancellable* m_cancellable;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_done = false;
  std::thread m_watchdog;
};

bool key_from_text(std::string_view text, Key& key) {
  std::string raw;
  if (!base64_decode(text, raw) || raw.size() != key.bytes.size()) return false;
  std::memcpy(key.bytes.data(), raw.data(), raw.size());
  std::fill(raw.begin(), raw.end(), '\0');
  return true;
}

std::string key_to_text(const Key& key) {
  return base64_encode(std::string_view(reinterpret_cast<const char*>(key.bytes.data()), key.bytes.size()));
}

class SecretServiceKeychain final : public Keychain {
 public:
  explicit SecretServiceKeychain(std::chrono::milliseconds timeout) : m_timeout(timeout) {}

  Lookup lookup(std::string_view purpose) override {
    const std::string attribute(purpose);
    BoundedCancellable cancellable(m_timeout);
    g_autoptr(GError) error = nullptr;
    // The secret's memory is wiped when it is freed.
    std::unique_ptr<gchar, void (*)(gchar*)> secret(
        secret_password_lookup_sync(key_schema(), cancellable.get(), &error, "purpose", attribute.c_str(), nullptr),
        secret_password_free);
    if (error) return Unavailable{error->message};
    if (!secret) return NotFound{};
    return std::string(secret.get());
  }

  Status store(std::string_view purpose, std::string_view label, std::string_view secret) override {
    const std::string attribute(purpose);
    const std::string label_text(label);
    std::string text(secret);
    BoundedCancellable cancellable(m_timeout);
    g_autoptr(GError) error = nullptr;
    const gboolean ok = secret_password_store_sync(key_schema(), SECRET_COLLECTION_DEFAULT, label_text.c_str(),
                                                   text.c_str(), cancellable.get(), &error, "purpose",
                                                   attribute.c_str(), nullptr);
    std::fill(text.begin(), text.end(), '\0');
    if (!ok || error) {
      return make_error(error ? error->message : "the keychain refused the item");
    }
    return Status::success();
  }

  Status remove(std::string_view purpose) override {
    const std::string attribute(purpose);
    BoundedCancellable cancellable(m_timeout);
    g_autoptr(GError) error = nullptr;
    secret_password_clear_sync(key_schema(), cancellable.get(), &error, "purpose", attribute.c_str(), nullptr);
    if (error) return make_error(error->message);
    return Status::success();
  }

 private:
  std::chrono::milliseconds m_timeout;
};

// The installation key as the keychain holds it.
std::variant<Key, Keychain::NotFound, Keychain::Unavailable> keychain_key(Keychain& keychain) {
  auto found = keychain.lookup(kKeyPurpose);
  if (auto* text = std::get_if<std::string>(&found)) {
    Key key;
    const bool ok = key_from_text(*text, key);
    std::fill(text->begin(), text->end(), '\0');
    if (!ok) return Keychain::Unavailable{"the keychain item does not hold a key"};
    return key;
  }
  if (std::holds_alternative<Keychain::NotFound>(found)) return Keychain::NotFound{};
  return std::get<Keychain::Unavailable>(found);
}

// An exclusive lock on a file beside the key, held while the key is read, made or moved. A process
// that cannot get it within `wait` goes on without it (and says so) rather than hang; it then makes
// and changes nothing.
class CreationLock {
 public:
  CreationLock(const fs::path& path, std::chrono::milliseconds wait) {
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
      spdlog::warn("sealing key: cannot open the key lock: {}", errno_text(errno));
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) {
        spdlog::warn("sealing key: cannot take the key lock: {}", errno_text(errno));
        return;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        spdlog::warn("sealing key: another process held the key lock too long; the key is read as it stands");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_held = true;
  }
  ~CreationLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
  }
  CreationLock(const CreationLock&) = delete;
  CreationLock& operator=(const CreationLock&) = delete;
  bool held() const { return m_held; }

 private:
  int m_fd = -1;
  bool m_held = false;
};

// The lock holder makes at most a handful of keychain calls, each bounded by the keychain time-out,
// and a few small file writes.
std::chrono::milliseconds lock_wait(const KeyOptions& options) {
  if (options.lock_wait.count() > 0) return options.lock_wait;
  const auto calls = options.use_keychain ? 8 * options.keychain_timeout : std::chrono::milliseconds(0);
  return std::chrono::seconds(10) + calls;
}

Status write_all(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(errno_text(errno));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return Status::success();
}

// Reads a key from an open key file; an error when it is not exactly one key.
Result<Key> read_key_from(int fd, const fs::path& path) {
  Key key;
  unsigned char extra = 0;
  std::size_t got = 0;
  while (got < key.bytes.size()) {
    const ssize_t n = ::read(fd, key.bytes.data() + got, key.bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  const bool longer = ::read(fd, &extra, 1) > 0;
  ::fchmod(fd, 0600);  // a key file someone loosened is made private again
  if (got != key.bytes.size() || longer) return make_error("the key file " + path.string() + " is damaged");
  return key;
}

// Reads the key file: nullopt when there is none; an error when it cannot be read.
Result<std::optional<Key>> read_key_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<Key>();
    return make_error("read " + path.string() + ": " + errno_text(errno));
  }
  auto key = read_key_from(fd, path);
  ::close(fd);
  if (!key) return make_error(key.error());
  return std::optional<Key>(*key);
}

struct FileKey {
  Key key;
  std::shared_ptr<KeyFileUse> use;
};

// Reads the key file to seal with it, holding a shared lock on it from before the read on. A file
// that was moved into the keychain meanwhile (no longer linked) counts as none.
Result<std::optional<FileKey>> use_key_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<FileKey>();
    return make_error("read " + path.string() + ": " + errno_text(errno));
  }
  auto use = std::make_shared<KeyFileUse>(fd);
  while (::flock(fd, LOCK_SH) != 0) {
    if (errno != EINTR) return make_error("lock " + path.string() + ": " + errno_text(errno));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) return make_error("read " + path.string() + ": " + errno_text(errno));
  if (st.st_nlink == 0) return std::optional<FileKey>();
  auto key = read_key_from(fd, path);
  if (!key) return make_error(key.error());
  return std::optional<FileKey>(FileKey{*key, std::move(use)});
}

// Removes the key file when no process seals with it. The file goes while the exclusive lock is held:
// a process that opened it meanwhile gets its shared lock only afterwards and finds it unlinked
// (use_key_file), so nobody starts sealing with a key that is about to be forgotten. Answers whether the
// file is gone.
bool remove_key_file_if_unused(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT;
  const bool unused = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (unused) ::unlink(path.c_str());
  ::close(fd);
  return unused;
}

// Makes the key file when there is none: a complete temporary file is linked into place, which
// fails when a key file exists already, so a key once there is never replaced.
Status create_key_file(const fs::path& path, const Key& key) {
  const fs::path temp = path.string() + ".tmp-" + std::to_string(::getpid());
  ::unlink(temp.c_str());  // left by a crash of a process with the same id
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return make_error("create " + temp.string() + ": " + errno_text(errno));
  Status written = write_all(fd, key.bytes.data(), key.bytes.size());
  if (written && ::fsync(fd) != 0) written = make_error(errno_text(errno));
  ::close(fd);
  if (written && ::link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) written = make_error(errno_text(errno));
  ::unlink(temp.c_str());
  if (!written) return make_error("write " + path.string() + ": " + written.error());
  if (const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return Status::success();
}

// The key file's key, made when there is none. Answers whichever key the file holds in the end.
Result<FileKey> file_key(const fs::path& path) {
  auto existing = use_key_file(path);
  if (existing && *existing) return std::move(**existing);
  if (!existing) {
    // A damaged key opens nothing; keep it aside for inspection and start a new one.
    const fs::path aside = path.string() + ".damaged";
    spdlog::warn("sealing key: {}; moved aside as {}", existing.error(), aside.string());
    if (::rename(path.c_str(), aside.c_str()) != 0) return make_error(existing.error());
  }
  Key key;
  if (auto rnd = random_bytes(key.bytes.data(), key.bytes.size()); !rnd) return make_error(rnd.error());
  if (auto made = create_key_file(path, key); !made) return make_error(made.error());
  auto now = use_key_file(path);
  if (!now) return make_error(now.error());
  if (!*now) return make_error("the key file " + path.string() + " went away as it was made");
  return std::move(**now);
}

std::vector<Key> keys_from_text(std::string_view text) {
  std::vector<Key> keys;
  while (!text.empty()) {
    const std::size_t end = text.find(' ');
    Key key;
    if (key_from_text(text.substr(0, end), key)) keys.push_back(key);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return keys;
}

std::vector<Key> retired_keys(Keychain& keychain) {
  auto found = keychain.lookup(kRetiredKeysPurpose);
  auto* text = std::get_if<std::string>(&found);
  if (!text) return {};
  std::vector<Key> keys = keys_from_text(*text);
  std::fill(text->begin(), text->end(), '\0');
  return keys;
}

Status store_retired_keys(Keychain& keychain, const std::vector<Key>& keys) {
  if (keys.empty()) return keychain.remove(kRetiredKeysPurpose);
  std::string text;
  for (const Key& key : keys) {
    if (!text.empty()) text.push_back(' ');
    text += key_to_text(key);
  }
  Status stored = keychain.store(kRetiredKeysPurpose, "Orvane local store key (earlier)", text);
  std::fill(text.begin(), text.end(), '\0');
  return stored;
}

bool holds(const std::vector<Key>& keys, const Key& key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

// The keychain holds the installation's key; a key file beside it was made while the keychain was
// away, and the values sealed then are sealed with it. It joins the keychain's retired keys, and the
// file goes once no process seals with it any more; when the keychain refuses, the file stays.
// Answers every earlier key known.
std::vector<Key> retire_key_file(Keychain& keychain, const fs::path& key_file, const Key& current) {
  std::vector<Key> known = retired_keys(keychain);
  auto file = read_key_file(key_file);
  if (!file || !*file) return known;
  const Key& file_key = **file;
  const bool kept = file_key == current || holds(known, file_key);
  if (!kept) {
    known.push_back(file_key);
    if (Status stored = store_retired_keys(keychain, known); !stored || !holds(retired_keys(keychain), file_key)) {
      spdlog::warn("sealing key: the key file made while the keychain was away stays a file: {}",
                   stored ? "the keychain did not keep it" : stored.error());
      return known;
    }
    spdlog::info("sealing key: the key file made while the keychain was away moved into the keychain; "
                 "values sealed with it are sealed again under the keychain's key");
  }
  if (!remove_key_file_if_unused(key_file)) {
    spdlog::info("sealing key: another process still seals with the key file; it stays until that one ends");
  }
  return known;
}

std::shared_ptr<Keychain> keychain_of(const KeyOptions& options) {
  return options.keychain ? options.keychain : secret_service_keychain(options.keychain_timeout);
}

// Without the key lock: the key as it stands, making and moving nothing. Keys in the keychain come
// first; a key file is sealed with only when the keychain holds no key.
Result<LoadedKey> key_as_it_stands(const KeyOptions& options, const fs::path& key_file) {
  if (options.use_keychain) {
    std::shared_ptr<Keychain> keychain = keychain_of(options);
    auto found = keychain_key(*keychain);
    if (auto* key = std::get_if<Key>(&found)) {
      LoadedKey loaded{*key, KeySource::Keychain};
      loaded.previous = retired_keys(*keychain);
      if (auto file = read_key_file(key_file); file && *file && !(**file == *key) && !holds(loaded.previous, **file)) {
        loaded.previous.push_back(**file);
      }
      return loaded;
    }
  }
  auto file = use_key_file(key_file);
  if (!file) return make_error(file.error());
  if (!*file) return make_error("another process is making the key and has not finished");
  LoadedKey loaded{(*file)->key, KeySource::File};
  loaded.file_use = std::move((*file)->use);
  return loaded;
}

}  // namespace

std::shared_ptr<Keychain> secret_service_keychain(std::chrono::milliseconds timeout) {
  return std::make_shared<SecretServiceKeychain>(timeout);
}

Result<LoadedKey> load_key(const KeyOptions& options) {
  const std::string prefix = "load sealing key failed: ";
  if (options.data_dir.empty()) return make_error(prefix + "no data directory");
  std::error_code ec;
  fs::create_directories(options.data_dir, ec);
  if (ec) return make_error(prefix + "create " + options.data_dir.string() + ": " + ec.message());

  const fs::path key_file = options.data_dir / kKeyFileName;
  CreationLock lock(options.data_dir / kKeyLockFileName, lock_wait(options));
  if (!lock.held()) {
    auto loaded = key_as_it_stands(options, key_file);
    if (!loaded) return make_error(prefix + loaded.error());
    return loaded;
  }

  std::string keychain_problem;
  if (options.use_keychain) {
    std::shared_ptr<Keychain> keychain = keychain_of(options);
    auto found = keychain_key(*keychain);
    if (auto* key = std::get_if<Key>(&found)) {
      LoadedKey loaded{*key, KeySource::Keychain};
      loaded.previous = retire_key_file(*keychain, key_file, *key);
      return loaded;
    }
    if (std::holds_alternative<Keychain::NotFound>(found)) {
      // First use on this keychain. A key file from a run without a keychain is moved into it, so
      // the values it sealed stay readable; otherwise a new random key is made.
      std::optional<Key> adopted;
      if (auto existing = read_key_file(key_file); existing && *existing) adopted = **existing;
      Key candidate;
      if (adopted) {
        candidate = *adopted;
      } else if (auto rnd = random_bytes(candidate.bytes.data(), candidate.bytes.size()); !rnd) {
        return make_error(prefix + rnd.error());
      }
      std::string text = key_to_text(candidate);
      auto stored = keychain->store(kKeyPurpose, "Orvane local store key", text);
      std::fill(text.begin(), text.end(), '\0');
      if (stored) {
        // Read back what the keychain holds now: that one is the installation's key.
        auto again = keychain_key(*keychain);
        if (auto* key = std::get_if<Key>(&again)) {
          LoadedKey loaded{*key, KeySource::Keychain};
          if (adopted && *key == *adopted) {
            // The file's key is the keychain's now: a process still sealing with the file seals
            // with the installation's key.
            ::unlink(key_file.c_str());
            spdlog::info("sealing key: moved the key file into the keychain");
            loaded.previous = retired_keys(*keychain);
          } else {
            loaded.previous = retire_key_file(*keychain, key_file, *key);
          }
          return loaded;
        }
        keychain_problem = std::holds_alternative<Keychain::Unavailable>(again)
                               ? std::get<Keychain::Unavailable>(again).reason
                               : "the stored key did not read back";
      } else {
        keychain_problem = stored.error();
      }
    } else {
      keychain_problem = std::get<Keychain::Unavailable>(found).reason;
    }
  }

  auto key = file_key(key_file);
  if (!key) return make_error(prefix + key.error());
  if (options.use_keychain) {
    spdlog::info("sealing key: no Secret Service answered ({}); using the key file in {}", keychain_problem,
                 options.data_dir.string());
  } else {
    spdlog::info("sealing key: using the key file in {}", options.data_dir.string());
  }
  LoadedKey loaded{key->key, KeySource::File};
  loaded.file_use = std::move(key->use);
  return loaded;
}

Status forget_earlier_keys(const KeyOptions& options, const std::vector<Key>& examined,
                           const std::vector<Key>& needed) {
  if (!options.use_keychain || examined.empty()) return Status::success();
  CreationLock lock(options.data_dir / kKeyLockFileName, lock_wait(options));
  if (!lock.held()) return make_error("forget earlier keys failed: the key lock stayed busy");
  std::shared_ptr<Keychain> keychain = keychain_of(options);
  auto found = keychain->lookup(kRetiredKeysPurpose);
  if (std::holds_alternative<Keychain::NotFound>(found)) return Status::success();
  if (auto* away = std::get_if<Keychain::Unavailable>(&found)) {
    return make_error("forget earlier keys failed: " + away->reason);
  }
  std::string& text = std::get<std::string>(found);
  const std::vector<Key> retired = keys_from_text(text);
  std::fill(text.begin(), text.end(), '\0');

  std::optional<Key> file;
  if (auto read = read_key_file(options.data_dir / kKeyFileName); read && *read) file = **read;
  std::vector<Key> kept;
  for (const Key& key : retired) {
    if (!holds(examined, key) || holds(needed, key) || (file && *file == key)) kept.push_back(key);
  }
  if (kept.size() == retired.size()) return Status::success();
  if (Status stored = store_retired_keys(*keychain, kept); !stored) {
    return make_error("forget earlier keys failed: " + stored.error());
  }
  spdlog::info("sealing key: forgot {} earlier key(s) that no stored value needs any more",
               retired.size() - kept.size());
  return Status::success();
}

}  // namespace orvane::sealing
