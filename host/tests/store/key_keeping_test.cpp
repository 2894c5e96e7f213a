// A keychain that comes and goes between runs: the values sealed while it was away and those
// sealed before stay readable once it is back, and none is ever dropped from the store.
#include <gtest/gtest.h>

#include <map>
#include <mutex>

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
  std::size_t items() {
    std::lock_guard lock(m_mutex);
    return m_items.size();
  }

 private:
  std::mutex m_mutex;
  bool m_present = true;
  std::map<std::string, std::string> m_items;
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

}  // namespace
}  // namespace store_test
