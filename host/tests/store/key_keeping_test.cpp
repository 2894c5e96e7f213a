// A keychain that comes and goes between runs: the values sealed while it was away and those
// sealed before stay readable once it is back, and none is ever dropped from the store; earlier keys
// go once no stored value needs them; a process that cannot get the key lock makes no key.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "support.hpp"

namespace store_test {
namespace {

namespace sealing = orvane::sealing;

// A keychain whose service can be switched off, as when the desktop session has none running.
class FlakyKeychain final : public sealing::Keychain {
 public:
  void set_present(bool present) {
    std::lock_guard lock(m_mutex);
    m_present = present;
  }
  Lookup lookup(std::string_view purpose) override {
    std::lock_guard lock(m_mutex);
    if (!m_present) return Unavailable{"no Secret Service on the bus"};
    auto found = m_items.find(std::string(purpose));
    if (found == m_items.end()) return NotFound{};
    return found->second;
  }
  orvane::Status store(std::string_view purpose, std::string_view, std::string_view secret) override {
    std::lock_guard lock(m_mutex);
    if (!m_present) return orvane::make_error("no Secret Service on the bus");
    m_items[std::string(purpose)] = std::string(secret);
    return orvane::Status::success();
  }
  orvane::Status remove(std::string_view purpose) override {
    std::lock_guard lock(m_mutex);
    if (!m_present) return orvane::make_error("no Secret Service on the bus");
    m_items.erase(std::string(purpose));
    return orvane::Status::success();
  }
  std::size_t items() {
    std::lock_guard lock(m_mutex);
    return m_items.size();
  }

 private:
  std::mutex m_mutex;
  bool m_present = true;
  std::map<std::string, std::string> m_items;
};

// The key lock as another process holds it while it makes the key.
class HeldKeyLock {
 public:
  explicit HeldKeyLock(const fs::path& dir) {
    m_fd = ::open((dir / sealing::kKeyLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0 || ::flock(m_fd, LOCK_EX) != 0) throw std::runtime_error("cannot hold the key lock");
  }
  ~HeldKeyLock() { ::close(m_fd); }
  HeldKeyLock(const HeldKeyLock&) = delete;
  HeldKeyLock& operator=(const HeldKeyLock&) = delete;

 private:
  int m_fd = -1;
};

StoreOptions keychain_options(const fs::path& dir, std::shared_ptr<FlakyKeychain> keychain) {
  StoreOptions options = file_key_options(dir);
  options.use_keychain = true;
  options.keychain = std::move(keychain);
  return options;
}

std::map<std::string, std::string> entries_of(Store& store) {
  auto listed = store.list_auth_storage_entries();
  EXPECT_TRUE(listed) << listed.error();
  std::map<std::string, std::string> out;
  if (listed) {
    for (auto& e : *listed) out[e.key] = e.value;
  }
  return out;
}

std::map<std::string, std::string> passwords_of(Store& store) {
  auto listed = store.list_remembered_accounts();
  EXPECT_TRUE(listed) << listed.error();
  std::map<std::string, std::string> out;
  if (listed) {
    for (auto& a : *listed) out[a.account] = a.password;
  }
  return out;
}

TEST(KeyKeeping, ValuesSealedWhileTheKeychainWasAwayStayReadableWhenItReturns) {
  TempDir dir;
  auto keychain = std::make_shared<FlakyKeychain>();
  const fs::path db_file = dir / "remembered_accounts.sqlite3";
  std::map<std::string, std::string> written;
  std::map<std::string, std::string> passwords;

  // Each step is one run of the app: a fresh store that loads the key again.
  const bool keychain_present[] = {true, false, true, false, false, true};
  for (std::size_t run = 0; run < std::size(keychain_present); ++run) {
    SCOPED_TRACE("run " + std::to_string(run) + (keychain_present[run] ? " with" : " without") + " the keychain");
    keychain->set_present(keychain_present[run]);
    Store store(keychain_options(dir.path(), keychain));

    if (keychain_present[run]) {
      // Back with the keychain: everything ever written opens.
      EXPECT_EQ(entries_of(store), written);
      EXPECT_EQ(passwords_of(store), passwords);
      EXPECT_FALSE(fs::exists(dir / "sealing.key")) << "the key made without the keychain is still a file";
    }
    const std::string key = "value_of_run_" + std::to_string(run);
    ASSERT_TRUE(store.set_auth_storage_value(key, "written in run " + std::to_string(run)));
    written[key] = "written in run " + std::to_string(run);
    const std::string account = "user" + std::to_string(run);
    ASSERT_TRUE(store.upsert_remembered_account({account, "pw " + std::to_string(run), {}, {}, {}}));
    passwords[account] = "pw " + std::to_string(run);

    // Without the keychain, what it sealed does not open, but every row stays stored.
    RawDb raw(db_file);
    EXPECT_EQ(raw.text("SELECT COUNT(*) FROM app_storage_kv"), std::to_string(written.size()));
    EXPECT_EQ(raw.text("SELECT COUNT(*) FROM remembered_accounts"), std::to_string(passwords.size()));
  }

  // The values read back under the keychain were sealed again under its key: with the other keys
  // forgotten, a run with the keychain still opens every one of them.
  auto only_current = std::make_shared<FlakyKeychain>();
  {
    auto lookup = keychain->lookup(sealing::kKeyPurpose);
    ASSERT_TRUE(std::holds_alternative<std::string>(lookup));
    ASSERT_TRUE(only_current->store(sealing::kKeyPurpose, "", std::get<std::string>(lookup)));
  }
  Store store(keychain_options(dir.path(), only_current));
  EXPECT_EQ(entries_of(store), written);
  EXPECT_EQ(passwords_of(store), passwords);
}

TEST(KeyKeeping, AFileKeyMadeBeforeAnyKeychainIsMovedIntoIt) {
  TempDir dir;
  auto keychain = std::make_shared<FlakyKeychain>();
  keychain->set_present(false);
  {
    Store store(keychain_options(dir.path(), keychain));
    ASSERT_TRUE(store.set_auth_storage_value("a", "1"));
  }
  EXPECT_TRUE(fs::exists(dir / "sealing.key"));
  keychain->set_present(true);
  Store store(keychain_options(dir.path(), keychain));
  EXPECT_EQ(entries_of(store), (std::map<std::string, std::string>{{"a", "1"}}));
  EXPECT_FALSE(fs::exists(dir / "sealing.key"));
  EXPECT_EQ(keychain->items(), 1u);
}

std::string key_text(const sealing::Key& key) {
  return sealing::base64_encode(std::string_view(reinterpret_cast<const char*>(key.bytes.data()), key.bytes.size()));
}

sealing::Key random_key() {
  sealing::Key key;
  EXPECT_TRUE(sealing::random_bytes(key.bytes.data(), key.bytes.size()));
  return key;
}

// The key file as a run without the keychain leaves it.
sealing::Key make_key_file(const fs::path& dir) {
  auto made = sealing::load_key({dir, false});
  EXPECT_TRUE(made) << made.error();
  return made ? made->key : sealing::Key{};
}

sealing::Key keychain_key(FlakyKeychain& keychain) {
  auto found = keychain.lookup(sealing::kKeyPurpose);
  EXPECT_TRUE(std::holds_alternative<std::string>(found));
  std::string raw;
  sealing::Key key;
  if (auto* text = std::get_if<std::string>(&found); text && sealing::base64_decode(*text, raw)) {
    std::memcpy(key.bytes.data(), raw.data(), std::min(raw.size(), key.bytes.size()));
  }
  return key;
}

TEST(KeyKeeping, AProcessThatCannotGetTheKeyLockReadsTheKeyAsItStandsAndMakesNone) {
  enum class Keychain { HoldsAKey, Empty, Away };
  struct Case {
    const char* name;
    Keychain keychain;
    bool key_file;
    std::optional<sealing::KeySource> loads;  // none: the load fails
  };
  const Case cases[] = {
      {"the keychain's key", Keychain::HoldsAKey, false, sealing::KeySource::Keychain},
      {"the keychain's key over a key file", Keychain::HoldsAKey, true, sealing::KeySource::Keychain},
      {"the key file while the keychain holds none", Keychain::Empty, true, sealing::KeySource::File},
      {"the key file while the keychain is away", Keychain::Away, true, sealing::KeySource::File},
      {"no key anywhere", Keychain::Empty, false, std::nullopt},
      {"no key file and no keychain", Keychain::Away, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto keychain = std::make_shared<FlakyKeychain>();
    const sealing::Key in_keychain = random_key();
    if (c.keychain == Keychain::HoldsAKey) {
      ASSERT_TRUE(keychain->store(sealing::kKeyPurpose, "", key_text(in_keychain)));
    }
    const sealing::Key in_file = c.key_file ? make_key_file(dir.path()) : sealing::Key{};
    keychain->set_present(c.keychain != Keychain::Away);
    const std::size_t items = keychain->items();

    HeldKeyLock held(dir.path());
    sealing::KeyOptions options{dir.path(), true, std::chrono::milliseconds(2000), keychain};
    options.lock_wait = std::chrono::milliseconds(50);
    auto loaded = sealing::load_key(options);

    ASSERT_EQ(loaded.ok(), c.loads.has_value()) << (loaded ? "" : loaded.error());
    if (loaded) {
      EXPECT_EQ(loaded->source, *c.loads);
      EXPECT_TRUE(loaded->key == (*c.loads == sealing::KeySource::Keychain ? in_keychain : in_file));
      if (c.key_file && *c.loads == sealing::KeySource::Keychain) {
        EXPECT_NE(std::find(loaded->previous.begin(), loaded->previous.end(), in_file), loaded->previous.end())
            << "the key file's values would not open";
      }
    }
    // Nothing made, stored or moved.
    EXPECT_EQ(fs::exists(dir / sealing::kKeyFileName), c.key_file);
    keychain->set_present(true);
    EXPECT_EQ(keychain->items(), items);
  }
}

// Values sealed under the key file of a run without the keychain, in the installation's database and
// in an instance's own, and what they hold.
struct Written {
  std::map<std::string, std::string> values;
  std::map<std::string, std::string> instance_values;
  std::map<std::string, std::string> passwords;
};

StoreOptions instance_options(const fs::path& dir, std::shared_ptr<FlakyKeychain> keychain) {
  StoreOptions options = keychain_options(dir, std::move(keychain));
  const InstanceProfile profile = instance_profile(dir, 1);
  options.current_profile = [profile] { return profile; };
  return options;
}

// One start of the app: the key loads in the background, and what follows the load runs to its end.
void start_up(const fs::path& dir, std::shared_ptr<FlakyKeychain> keychain) {
  Store store(keychain_options(dir, std::move(keychain)));
  store.begin_key_load();
  store.finish_key_load();
}

void write_values(const fs::path& dir, std::shared_ptr<FlakyKeychain> keychain, const std::string& tag,
                  Written& written) {
  Store store(keychain_options(dir, keychain));
  Store instance_store(instance_options(dir, keychain));
  ASSERT_TRUE(store.set_auth_storage_value("kv_" + tag, "value " + tag));
  written.values["kv_" + tag] = "value " + tag;
  ASSERT_TRUE(instance_store.set_auth_storage_value("instance_kv_" + tag, "instance value " + tag));
  written.instance_values["instance_kv_" + tag] = "instance value " + tag;
  ASSERT_TRUE(store.upsert_remembered_account({"user_" + tag, "pw " + tag, {}, {}, {}}));
  written.passwords["user_" + tag] = "pw " + tag;
}

// Every value reads back with only the keychain's current key known.
void expect_all_open_under_the_current_key(const fs::path& dir, FlakyKeychain& keychain, const Written& written) {
  const sealing::Key current = keychain_key(keychain);
  auto only_current = std::make_shared<FlakyKeychain>();
  ASSERT_TRUE(only_current->store(sealing::kKeyPurpose, "", key_text(current)));
  Store store(keychain_options(dir, only_current));
  EXPECT_EQ(entries_of(store), written.values);
  // The sign-in view lists the newest accounts only: each password is read from the file.
  RawDb raw(dir / "remembered_accounts.sqlite3");
  EXPECT_EQ(raw.text("SELECT COUNT(*) FROM remembered_accounts"), std::to_string(written.passwords.size()));
  for (const auto& [account, password] : written.passwords) {
    SCOPED_TRACE(account);
    auto stored = raw.text("SELECT password FROM remembered_accounts WHERE account = ?1", account);
    ASSERT_TRUE(stored);
    auto opened = sealing::unseal(current, *stored);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(*opened, password);
  }
  Store instance_store(instance_options(dir, only_current));
  EXPECT_EQ(entries_of(instance_store), written.instance_values);
}

bool has_earlier_keys(FlakyKeychain& keychain) {
  return std::holds_alternative<std::string>(keychain.lookup(sealing::kRetiredKeysPurpose));
}

TEST(KeyKeeping, StartUpSealsEveryValueAgainUnderTheCurrentKeyAndForgetsTheEarlierKeys) {
  TempDir dir;
  auto keychain = std::make_shared<FlakyKeychain>();
  Written written;
  keychain->set_present(true);
  write_values(dir.path(), keychain, "before", written);  // the keychain's key is made here
  for (const char* run : {"away 1", "away 2"}) {
    keychain->set_present(false);
    write_values(dir.path(), keychain, run, written);
    keychain->set_present(true);
    Store back(keychain_options(dir.path(), keychain));  // retires the key file without starting up
    ASSERT_TRUE(back.load_key());
  }
  ASSERT_TRUE(has_earlier_keys(*keychain));

  // More values than a listing shows, so that only a whole pass reaches the oldest.
  keychain->set_present(false);
  {
    Store store(keychain_options(dir.path(), keychain));
    for (int i = 0; i < 30; ++i) {
      const std::string account = "many_" + std::to_string(i);
      ASSERT_TRUE(store.upsert_remembered_account({account, "pw " + account, {}, {}, {}}));
      written.passwords[account] = "pw " + account;
    }
  }
  keychain->set_present(true);
  start_up(dir.path(), keychain);
  EXPECT_FALSE(has_earlier_keys(*keychain)) << "an earlier key no value needs was kept";
  EXPECT_FALSE(fs::exists(dir / sealing::kKeyFileName));
  expect_all_open_under_the_current_key(dir.path(), *keychain, written);
}

TEST(KeyKeeping, EarlierKeysStayWhileADatabaseCannotBeRead) {
  TempDir dir;
  auto keychain = std::make_shared<FlakyKeychain>();
  Written written;
  write_values(dir.path(), keychain, "before", written);
  keychain->set_present(false);
  write_values(dir.path(), keychain, "away", written);
  keychain->set_present(true);
  const fs::path damaged = dir / "profiles" / "instance-2" / "app_storage.sqlite3";
  fs::create_directories(damaged.parent_path());
  std::ofstream(damaged) << std::string(4096, 'x');
  start_up(dir.path(), keychain);
  EXPECT_FALSE(Store(keychain_options(dir.path(), keychain)).seal_all_under_current_key());
  EXPECT_TRUE(has_earlier_keys(*keychain)) << "that database may hold values only an earlier key opens";
  // What could be read was sealed again all the same.
  expect_all_open_under_the_current_key(dir.path(), *keychain, written);
}

TEST(KeyKeeping, AKeyFileStillSealedWithStaysAndIsNotForgotten) {
  TempDir dir;
  auto keychain = std::make_shared<FlakyKeychain>();
  Written written;
  write_values(dir.path(), keychain, "before", written);

  // One instance runs on the key file: the keychain did not answer it in time.
  keychain->set_present(false);
  std::optional<Store> on_file;
  on_file.emplace(keychain_options(dir.path(), keychain));
  ASSERT_TRUE(on_file->set_auth_storage_value("kv_file_1", "file 1"));
  written.values["kv_file_1"] = "file 1";
  keychain->set_present(true);

  // Another starts with the keychain: it may open the file's values, but the file stays and its
  // key is kept while the first one still seals with it.
  {
    Store other(keychain_options(dir.path(), keychain));
    other.begin_key_load();
    other.finish_key_load();
    EXPECT_EQ(entries_of(other), written.values);
  }
  EXPECT_TRUE(fs::exists(dir / sealing::kKeyFileName));
  EXPECT_TRUE(has_earlier_keys(*keychain));
  ASSERT_TRUE(on_file->set_auth_storage_value("kv_file_2", "file 2"));
  written.values["kv_file_2"] = "file 2";
  on_file.reset();  // that instance ends; a later one starts

  start_up(dir.path(), keychain);
  EXPECT_FALSE(fs::exists(dir / sealing::kKeyFileName));
  EXPECT_FALSE(has_earlier_keys(*keychain));
  expect_all_open_under_the_current_key(dir.path(), *keychain, written);
}

TEST(KeyKeeping, ForgettingKeepsKeysNotExaminedStillNeededOrStillAFile) {
  const sealing::Key a = random_key(), b = random_key(), c = random_key();
  struct Case {
    const char* name;
    std::vector<sealing::Key> examined, needed;
    bool c_is_the_key_file;
    std::vector<sealing::Key> kept;
  };
  const Case cases[] = {
      {"every key examined, none needed", {a, b, c}, {}, false, {}},
      {"a key retired after the values were examined", {a, b}, {}, false, {c}},
      {"a key some value still needs", {a, b, c}, {b}, false, {b}},
      {"the key of a key file still there", {a, b, c}, {}, true, {c}},
      {"nothing examined", {}, {}, false, {a, b, c}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TempDir dir;
    auto keychain = std::make_shared<FlakyKeychain>();
    const std::string retired = key_text(a) + " " + key_text(b) + " " + key_text(c);
    ASSERT_TRUE(keychain->store(sealing::kRetiredKeysPurpose, "", retired));
    if (k.c_is_the_key_file) {
      std::ofstream(dir / sealing::kKeyFileName, std::ios::binary)
          .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    }
    ASSERT_TRUE(sealing::forget_earlier_keys({dir.path(), true, std::chrono::milliseconds(2000), keychain}, k.examined,
                                             k.needed));
    std::string expected;
    for (const sealing::Key& key : k.kept) expected += (expected.empty() ? "" : " ") + key_text(key);
    auto left = keychain->lookup(sealing::kRetiredKeysPurpose);
    if (k.kept.empty()) {
      EXPECT_TRUE(std::holds_alternative<sealing::Keychain::NotFound>(left));
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(left));
      EXPECT_EQ(std::get<std::string>(left), expected);
    }
  }
}

}  // namespace
}  // namespace store_test
