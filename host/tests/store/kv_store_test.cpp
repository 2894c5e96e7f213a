// The key-value store against a real SQLite file in a temporary data directory.
#include <gtest/gtest.h>

#include "store/commands.hpp"
#include "store/sealing.hpp"
#include "support.hpp"

namespace store_test {
namespace {

using orvane::Json;
using orvane::remembered_accounts::StorageKvEntry;

// Gives each test a store on its own temporary directory, reachable directly or through the
// command table. The member order matters: the store is built from dir's path, and members are
// destroyed in reverse, so the table goes before the store and the store before its directory.
class KvStore : public ::testing::Test {
 protected:
  TempDir dir;
  Store store{file_key_options(dir.path())};
  orvane::CommandTable table;
  // The key is loaded up front, and a fatal failure here makes GoogleTest skip the test body, so a
  // key problem does not show up as a wrong value.
  void SetUp() override {
    orvane::register_store(table, store);
    ASSERT_TRUE(store.load_key());
  }
  fs::path db_file() const { return dir.path() / "remembered_accounts.sqlite3"; }
  // Goes through the command table, so tests compare the exact JSON text of the answer. A failure
  // gives text starting with "error: ", which cannot equal an expected array.
  std::string listing() {
    auto answer = call(table, "list_auth_storage_entries", Json::object());
    return answer ? answer->dump() : "error: " + answer.error();
  }
};

// Trimming applies to the key in all three operations and covers Unicode spaces such as U+3000 and
// U+00A0 as well as tabs and newlines. The spaces around the value must survive.
TEST_F(KvStore, KeyIsTrimmedAndValueKeptAsSent) {
  ASSERT_TRUE(call(table, "set_auth_storage_value", {{"key", " theme "}, {"value", " dark "}}));
  EXPECT_EQ(listing(), R"([{"key":"theme","value":" dark "}])");
  auto got = store.get_storage_value("\ttheme\n");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->value_or("<none>"), " dark ");
  ASSERT_TRUE(call(table, "remove_auth_storage_key", {{"key", "\u3000theme\u00a0"}}));
  EXPECT_EQ(listing(), "[]");
}

// Only the ends of a key are trimmed, with no case folding, so these three stay separate rows.
TEST_F(KvStore, InnerSpacesAndCaseMakeDifferentKeys) {
  for (const char* key : {"a b", "ab", "AB"}) ASSERT_TRUE(store.set_auth_storage_value(key, key));
  auto entries = store.list_auth_storage_entries();
  ASSERT_TRUE(entries);
  EXPECT_EQ(entries->size(), 3u);
}

TEST(KvStoreBlankKeys, AnswerWithoutOpeningTheDatabase) {
  // The data directory lies under a regular file, so any attempt to open the database would fail.
  TempDir dir;
  std::ofstream(dir.path() / "file") << "x";
  Store store(file_key_options(dir.path() / "file" / "data"));
  orvane::CommandTable table;
  orvane::register_store(table, store);
  // Each of these is empty once trimmed. The three operations then answer differently: set is
  // refused, remove succeeds with null, and get succeeds with no value.
  for (const char* key : {"", " ", "\t\n\r", "\u3000\u2028\u00a0", "\u0085"}) {
    SCOPED_TRACE(testing::PrintToString(key));
    auto set = call(table, "set_auth_storage_value", {{"key", key}, {"value", "v"}});
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error(), "key is required");
    auto removed = call(table, "remove_auth_storage_key", {{"key", key}});
    ASSERT_TRUE(removed);
    EXPECT_TRUE(removed->is_null());
    auto got = store.get_storage_value(key);
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->has_value());
  }
  // A failed open does not raise this counter, as the connection test below shows, so the answers
  // above matter as well: an attempted open would have turned the remove and get into errors.
  EXPECT_EQ(store.storage_opens(), 0);
  // A real key does reach the database and reports its failure.
  auto set = store.set_auth_storage_value("k", "v");
  ASSERT_FALSE(set);
  // The write needs the sealing key before the database, so the message names the key load.
  // Searching backwards from position 0 can only match at the start, which makes this a prefix
  // check.
  EXPECT_EQ(set.error().rfind("load sealing key failed: ", 0), 0u) << set.error();
}

// Quotes, semicolons and whole SQL statements must be stored as plain data. If such text were
// pasted into a statement, the write would break or the table would change, and a later read or
// the final count would show it.
TEST_F(KvStore, AwkwardKeysAndValuesRoundTripExactly) {
  // 1 << 20 is 1,048,576 characters, to cover a value far larger than the others.
  const std::string mib(1 << 20, 'x');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"quote'key", "it's"},
      {"double\"quote", "\"quoted\""},
      {"semi;colon", "a;b;c"},
      {"'); DROP TABLE app_storage_kv; --", "x'); DELETE FROM app_storage_kv; --"},
      {"key OR 1=1", "SELECT * FROM remembered_accounts"},
      {"empty", ""},
      {"spaces", "   "},
      {"unicode 键", "中文 ✓ émoji 😀 \u00a0"},
      {"big", mib},
  };
  for (const auto& [key, value] : cases) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(store.set_auth_storage_value(key, value));
    auto got = store.get_storage_value(key);
    ASSERT_TRUE(got) << got.error();
    ASSERT_TRUE(got->has_value());
    EXPECT_EQ(**got, value);
  }
  auto entries = store.list_auth_storage_entries();
  ASSERT_TRUE(entries);
  // Equal counts show that no case overwrote or deleted another's row.
  ASSERT_EQ(entries->size(), cases.size());
  for (const auto& [key, value] : cases) {
    // Looked up by key, so the test does not depend on the order of the listing.
    auto it = std::find_if(entries->begin(), entries->end(), [&](const StorageKvEntry& e) { return e.key == key; });
    ASSERT_NE(it, entries->end()) << key;
    EXPECT_EQ(it->value, value);
  }
  // The listing answers JSON the page can read, with the values as sent.
  auto answer = call(table, "list_auth_storage_entries", Json::object());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->size(), cases.size());
}

// Writing an existing key replaces its value in place. Removing or reading a key that is not there
// is no error; the read just answers with an empty optional.
TEST_F(KvStore, SetTwiceKeepsOneRowAndRemovingAMissingKeySucceeds) {
  ASSERT_TRUE(store.set_auth_storage_value("k", "first"));
  ASSERT_TRUE(store.set_auth_storage_value("k", "second"));
  EXPECT_EQ(listing(), R"([{"key":"k","value":"second"}])");
  EXPECT_TRUE(store.remove_auth_storage_key("missing"));
  auto got = store.get_storage_value("missing");
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->has_value());
}

TEST_F(KvStore, EmptyValueIsAValueNotAnAbsence) {
  ASSERT_TRUE(store.set_auth_storage_value("k", ""));
  auto got = store.get_storage_value("k");
  ASSERT_TRUE(got);
  // The outer result says whether the read worked and the inner optional whether the key exists.
  // An empty string must arrive as a present value, or callers could not tell it from a missing
  // key.
  ASSERT_TRUE(got->has_value());
  EXPECT_EQ(**got, "");
}

// Reads the column behind the store's back. The same text goes under two keys, so equal stored
// texts would reveal that both hold the same value.
TEST_F(KvStore, StoredColumnIsSealedAndDiffersPerWrite) {
  ASSERT_TRUE(store.set_auth_storage_value("access_token", "secret-token-value"));
  ASSERT_TRUE(store.set_auth_storage_value("refresh_token", "secret-token-value"));
  RawDb raw(db_file());
  auto a = raw.text("SELECT value FROM app_storage_kv WHERE key = ?1", "access_token");
  auto b = raw.text("SELECT value FROM app_storage_kv WHERE key = ?1", "refresh_token");
  ASSERT_TRUE(a && b);
  for (const auto& stored : {*a, *b}) {
    EXPECT_TRUE(orvane::sealing::is_sealed(stored)) << stored;
    EXPECT_EQ(stored.find("secret-token-value"), std::string::npos);
  }
  EXPECT_NE(*a, *b);
  // Rewriting the same key with the same value stores a new text too.
  ASSERT_TRUE(store.set_auth_storage_value("access_token", "secret-token-value"));
  EXPECT_NE(raw.text("SELECT value FROM app_storage_kv WHERE key = ?1", "access_token"), a);
}

TEST_F(KvStore, LegacyPlainValuesReadBackAsStoredAndAreSealedOnRewrite) {
  ASSERT_TRUE(store.set_auth_storage_value("first", "x"));  // creates the table
  {
    RawDb raw(db_file());
    // Written without the sealed prefix, as a plain value. Reading has to return such text as it
    // stands instead of trying to unseal it.
    raw.exec("INSERT INTO app_storage_kv (key, value) VALUES ('legacy', 'plain old value')");
  }
  auto got = store.get_storage_value("legacy");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->value_or(""), "plain old value");
  ASSERT_TRUE(store.set_auth_storage_value("legacy", "plain old value"));
  RawDb raw(db_file());
  EXPECT_TRUE(orvane::sealing::is_sealed(*raw.text("SELECT value FROM app_storage_kv WHERE key = 'legacy'")));
}

// One bad row must not hide the good ones: the listing leaves out what it cannot decode or unseal,
// while a read of that single key reports the error.
TEST_F(KvStore, UnreadableRowsAreSkippedNotFatal) {
  ASSERT_TRUE(store.set_auth_storage_value("good", "kept"));
  {
    RawDb raw(db_file());
    // A TEXT column does not convert a blob, so this row really holds bytes of the wrong type and
    // fails when the column is decoded.
    raw.exec("INSERT INTO app_storage_kv (key, value) VALUES ('blob', x'00ff10')");
    // The prefix marks the value as sealed, so it goes to unsealing and fails there instead of
    // being returned as plain text.
    raw.exec("INSERT INTO app_storage_kv (key, value) VALUES ('damaged', '" +
             std::string(orvane::sealing::kSealedPrefix) + "AAAA')");
    // The byte c3 starts a two-byte UTF-8 sequence, but 28 is no continuation byte, so the text is
    // invalid. The cast stores it as TEXT, which sets this case apart from the blob.
    raw.exec("INSERT INTO app_storage_kv (key, value) VALUES ('bad-utf8', CAST(x'c328' AS TEXT))");
  }
  // A value sealed under another installation's key does not open here either.
  orvane::sealing::Key other;
  other.bytes.fill(7);
  // This value is properly sealed; only the key differs, so the failure comes from the key and not
  // from a damaged format.
  auto foreign = orvane::sealing::seal(other, "from elsewhere");
  ASSERT_TRUE(foreign);
  {
    RawDb raw(db_file());
    raw.exec("INSERT INTO app_storage_kv (key, value) VALUES ('foreign', '" + *foreign + "')");
  }
  EXPECT_EQ(listing(), R"([{"key":"good","value":"kept"}])");

  // The prefixes tell the two stages apart: a column that is not valid text fails in decoding,
  // before any unsealing is tried.
  const std::vector<std::pair<std::string, std::string>> single = {
      {"blob", "decode kv single row failed: "},
      {"bad-utf8", "decode kv single row failed: "},
      {"damaged", "unseal value failed: "},
      {"foreign", "unseal value failed: "},
  };
  for (const auto& [key, prefix] : single) {
    SCOPED_TRACE(key);
    auto got = store.get_storage_value(key);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().rfind(prefix, 0), 0u) << got.error();
  }
}

TEST_F(KvStore, DefaultInstanceUsesTheAccountsFileWithTheExactSchema) {
  ASSERT_TRUE(store.set_auth_storage_value("k", "v"));
  ASSERT_TRUE(store.upsert_remembered_account({"acc", "pw", {}, {}, {}}));
  EXPECT_FALSE(fs::exists(dir.path() / "profiles"));
  RawDb raw(db_file());
  // WAL mode is recorded in the database file, so a separate connection sees it too.
  EXPECT_EQ(raw.text("PRAGMA journal_mode").value_or(""), "wal");
  // SQLite keeps the text of the CREATE statement from the table name onwards, so even a change of
  // indentation in the store's schema fails this comparison.
  EXPECT_EQ(raw.text("SELECT sql FROM sqlite_master WHERE name = 'app_storage_kv'").value_or(""),
            "CREATE TABLE app_storage_kv (\n        key TEXT PRIMARY KEY NOT NULL,\n        value TEXT NOT NULL\n      )");
  EXPECT_EQ(raw.text("SELECT sql FROM sqlite_master WHERE name = 'remembered_accounts'").value_or(""),
            "CREATE TABLE remembered_accounts (\n        account TEXT PRIMARY KEY NOT NULL,\n"
            "        password TEXT NOT NULL,\n        uid TEXT,\n        avatar TEXT,\n        name TEXT,\n"
            "        updated_at_ms INTEGER NOT NULL\n      )");
}

TEST(KvStoreInstances, EachInstanceHasItsOwnFileAndAccountsAreShared) {
  TempDir dir;
  // This profile has no directory, so its values go to the accounts file, while the other two get
  // a file of their own under profiles.
  Store first(file_key_options(dir.path(), InstanceProfile{"default", std::nullopt}));
  Store second(file_key_options(dir.path(), instance_profile(dir.path(), 2)));
  Store third(file_key_options(dir.path(), instance_profile(dir.path(), 3)));
  ASSERT_TRUE(first.set_auth_storage_value("theme", "light"));
  ASSERT_TRUE(second.set_auth_storage_value("theme", "dark"));
  ASSERT_TRUE(second.set_auth_storage_value("only_two", "2"));

  const fs::path second_file = dir.path() / "profiles" / "instance-2" / "app_storage.sqlite3";
  ASSERT_TRUE(fs::exists(second_file));
  // Constructing the third store created nothing on disk. The listing further down is its first
  // use, and even that read creates its file.
  EXPECT_FALSE(fs::exists(dir.path() / "profiles" / "instance-3"));  // not used yet

  auto listed = first.list_auth_storage_entries();
  ASSERT_TRUE(listed);
  EXPECT_EQ(*listed, (std::vector<StorageKvEntry>{{"theme", "light"}}));
  EXPECT_EQ(second.get_storage_value("theme")->value_or(""), "dark");
  auto third_listed = third.list_auth_storage_entries();
  ASSERT_TRUE(third_listed);
  EXPECT_TRUE(third_listed->empty());
  EXPECT_TRUE(fs::exists(dir.path() / "profiles" / "instance-3" / "app_storage.sqlite3"));

  {
    RawDb raw(second_file);
    // An instance's own file holds no accounts table, so the query finds no name.
    EXPECT_FALSE(raw.text("SELECT name FROM sqlite_master WHERE name = 'remembered_accounts'"));
  }

  // Remembered accounts live in the one shared file: written by one instance, listed by all.
  ASSERT_TRUE(first.upsert_remembered_account({"alice", "pw-1", {}, {}, {}}));
  // Listing the password from all three stores also shows that they share one sealing key, since
  // it was sealed by the first store only.
  for (Store* store : {&first, &second, &third}) {
    auto accounts = store->list_remembered_accounts();
    ASSERT_TRUE(accounts);
    ASSERT_EQ(accounts->size(), 1u);
    EXPECT_EQ((*accounts)[0].password, "pw-1");
  }
  EXPECT_FALSE(fs::exists(dir.path() / "profiles" / "instance-2" / "remembered_accounts.sqlite3"));
}

// Without a profile directory there is nowhere separate to keep values, whatever the instance is
// called. Both stores therefore write to the one file, and each key is visible to the other.
TEST(KvStoreInstances, AProfileWithoutDirectoryOrNoProfileUsesTheAccountsFile) {
  TempDir dir;
  Store no_profile(file_key_options(dir.path()));
  Store no_dir(file_key_options(dir.path(), InstanceProfile{"instance-4", std::nullopt}));
  ASSERT_TRUE(no_profile.set_auth_storage_value("a", "1"));
  ASSERT_TRUE(no_dir.set_auth_storage_value("b", "2"));
  EXPECT_FALSE(fs::exists(dir.path() / "profiles"));
  auto listed = no_profile.list_auth_storage_entries();
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->size(), 2u);
}

// The store keeps its key-value connection while the profile leads to the same file, and replaces
// it only after the new file has opened. The counter goes 1, 1, 1, 2 through the steps below.
TEST(KvStoreConnection, CachedUntilAnotherFileOpensSuccessfully) {
  TempDir dir;
  std::optional<InstanceProfile> current;  // starts as the default instance
  StoreOptions options = file_key_options(dir.path());
  // The lambda holds a reference, so assigning to current switches the instance of the living
  // store. The variable is declared before the store and so outlives it.
  options.current_profile = [&current] { return current; };
  Store store(options);

  ASSERT_TRUE(store.set_auth_storage_value("k", "v"));
  ASSERT_TRUE(store.get_storage_value("k"));
  ASSERT_TRUE(store.list_auth_storage_entries());
  EXPECT_EQ(store.storage_opens(), 1);

  // An instance whose database path is taken by a directory cannot be opened: the error is
  // answered and the cached connection stays as it was.
  current = instance_profile(dir.path(), 5);
  // SQLite cannot open a directory as a database file, so the failure comes from the open itself
  // and not from creating the folder.
  fs::create_directories(*current->profile_dir / "app_storage.sqlite3");
  auto failed = store.get_storage_value("k");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().rfind("open storage sqlite failed: ", 0), 0u) << failed.error();
  EXPECT_EQ(store.storage_opens(), 1);

  current.reset();
  EXPECT_EQ(store.get_storage_value("k")->value_or(""), "v");
  // Still 1 after returning to the default instance: the failed switch did not drop the earlier
  // connection, so there was no need to open it again.
  EXPECT_EQ(store.storage_opens(), 1);

  current = instance_profile(dir.path(), 6);
  EXPECT_TRUE(store.set_auth_storage_value("k", "six"));
  EXPECT_EQ(store.storage_opens(), 2);
}

TEST(KvStoreConnection, ProfileDirectoryThatCannotBeCreatedIsReported) {
  TempDir dir;
  // A regular file takes the place of the profiles folder, so instance-2 cannot be created below
  // it. The data directory itself is usable, so the key load succeeds and the error comes from the
  // later step.
  std::ofstream(dir.path() / "profiles") << "not a directory";
  Store store(file_key_options(dir.path(), instance_profile(dir.path(), 2)));
  auto set = store.set_auth_storage_value("k", "v");
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error().rfind("create profile storage dir failed: ", 0), 0u) << set.error();
}

}  // namespace
}  // namespace store_test

namespace store_test {
namespace {

TEST(KvStoreConnection, AnUnresolvableDataDirectoryIsReported) {
  StoreOptions options;
  options.data_dir = []() -> orvane::Result<fs::path> { return orvane::make_error("no home"); };
  // With the keychain off, the key depends on the data directory as well, so the write below fails
  // with the same cause.
  options.use_keychain = false;
  Store store(options);
  auto accounts = store.list_remembered_accounts();
  ASSERT_FALSE(accounts);
  // One cause appears under two prefixes, depending on which step meets it first: listing accounts
  // resolves the directory for the database, while a write already stops at the sealing key.
  EXPECT_EQ(accounts.error(), "resolve app_data_dir failed: no home");
  auto set = store.set_auth_storage_value("k", "v");
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error(), "load sealing key failed: no home");
  // The blank key is refused before the sealing key is loaded; otherwise the answer would be the
  // load failure seen above.
  EXPECT_EQ(store.set_auth_storage_value(" ", "v").error(), "key is required");
}

}  // namespace
}  // namespace store_test
