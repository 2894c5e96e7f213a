// Remembered accounts against a real SQLite file, and the `record` reader.
#include <gtest/gtest.h>

#include <fstream>

#include "store/commands.hpp"
#include "store/sealing.hpp"
#include "support.hpp"

namespace store_test {
namespace {

using orvane::Json;
using orvane::remembered_accounts::read_remembered_account_input;
using orvane::remembered_accounts::RememberedAccountInput;

// Runs a real store in a temporary folder with a clock the test controls, and registers its
// commands in a table, so tests can go through the command layer or call the store directly. The
// folder and the clock are declared before the store because its options are built from them, and
// members are constructed in that order.
class Accounts : public ::testing::Test {
 protected:
  TempDir dir;
  std::int64_t clock = 1'700'000'000'000;
  Store store{[this] {
    StoreOptions options = file_key_options(dir.path());
    // Each reading is one millisecond later than the last, so no two saves share a time and
    // newest-first listings have one possible order. The first reading is 1700000000001.
    options.now_ms = [this] { return ++clock; };
    return options;
  }()};
  orvane::CommandTable table;
  void SetUp() override { orvane::register_store(table, store); }
  fs::path db_file() const { return dir.path() / "remembered_accounts.sqlite3"; }
};

TEST_F(Accounts, ListingOnAFreshInstallationIsEmptyAndCreatesTheFile) {
  auto answer = call(table, "list_remembered_accounts", Json::object());
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->dump(), "[]");
  // Even a read creates the database, so a later save does not depend on a separate setup step.
  EXPECT_TRUE(fs::exists(db_file()));
}

TEST_F(Accounts, UpsertTrimsTheNameAndListsAllSixFields) {
  // Blanks go from the account name but stay in the password, where they may be meant. The null
  // uid and the empty avatar must stay distinct, and the extra "remember" member is dropped.
  auto saved = call(table, "upsert_remembered_account",
                    {{"record", {{"account", "  13800000000\t"}, {"password", " pw "}, {"uid", nullptr},
                                 {"avatar", ""}, {"name", "小明"}, {"remember", true}}}});
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_TRUE(saved->is_null());
  auto answer = call(table, "list_remembered_accounts", Json::object());
  ASSERT_TRUE(answer);
  // Comparing the dumped text pins the member names, null against empty string, and the time from
  // the fixture's clock, all at once.
  EXPECT_EQ(answer->dump(), R"([{"account":"13800000000","avatar":"","name":"小明","password":" pw ","uid":null,)"
                            R"("updated_at_ms":1700000000001}])");
}

TEST_F(Accounts, UpsertThroughTheTableTakesTheFiveFieldArrayForm) {
  // The positions stand for account, password, uid, avatar and name. The array must have exactly
  // five items, even when the last ones are null.
  auto saved = call(table, "upsert_remembered_account", Json::parse(R"({"record":["a","p",null,"v",null]})"));
  ASSERT_TRUE(saved) << saved.error();
  auto short_form = call(table, "upsert_remembered_account", Json::parse(R"({"record":["a","p",null,null]})"));
  ASSERT_FALSE(short_form);
  EXPECT_NE(short_form.error().find("invalid length 4"), std::string::npos) << short_form.error();
  auto answer = call(table, "list_remembered_accounts", Json::object());
  ASSERT_TRUE(answer);
  // One row whose avatar is still "v" shows that the refused short form wrote nothing.
  ASSERT_EQ(answer->size(), 1U);
  EXPECT_EQ((*answer)[0]["avatar"], "v");
}

TEST_F(Accounts, SavingAgainReplacesEveryValueAndMovesTheAccountToTheFront) {
  // The three saves get rising times. The last one, " a ", trims to the same account as the first,
  // so it replaces that row and moves it ahead of "b".
  ASSERT_TRUE(store.upsert_remembered_account({"a", "old", "uid-1", "av", "Name"}));
  ASSERT_TRUE(store.upsert_remembered_account({"b", "pw", {}, {}, {}}));
  ASSERT_TRUE(store.upsert_remembered_account({" a ", "", {}, {}, {}}));
  auto accounts = store.list_remembered_accounts();
  ASSERT_TRUE(accounts);
  ASSERT_EQ(accounts->size(), 2u);
  const auto& a = (*accounts)[0];
  EXPECT_EQ(a.account, "a");
  EXPECT_EQ(a.password, "");
  // The optional values left out of the second save clear the old ones; "uid-1" and the others are
  // not carried over.
  EXPECT_FALSE(a.uid);
  EXPECT_FALSE(a.avatar);
  EXPECT_FALSE(a.name);
  EXPECT_EQ((*accounts)[1].account, "b");
}

TEST_F(Accounts, TwentyFiveSavesListTheNewestTwenty) {
  for (int i = 0; i < 25; ++i) ASSERT_TRUE(store.upsert_remembered_account({"user" + std::to_string(i), "p", {}, {}, {}}));
  auto accounts = store.list_remembered_accounts();
  ASSERT_TRUE(accounts);
  ASSERT_EQ(accounts->size(), 20u);
  // Index 0 is user24 and index 19 is user5, so user0 to user4 are cut from the listing.
  for (int i = 0; i < 20; ++i) EXPECT_EQ((*accounts)[i].account, "user" + std::to_string(24 - i));
  // Forgetting one brings the newest of the other five back into the listing.
  ASSERT_TRUE(store.delete_remembered_account(" user10 "));
  accounts = store.list_remembered_accounts();
  ASSERT_TRUE(accounts);
  ASSERT_EQ(accounts->size(), 20u);
  // The listing now runs from user24 down to user4 without user10, which is twenty again. The
  // limit therefore applies to what is listed, and the older rows were still in the database.
  EXPECT_EQ(accounts->back().account, "user4");
}

TEST_F(Accounts, PasswordIsNeverStoredPlainAndTwoSavesDiffer) {
  ASSERT_TRUE(store.upsert_remembered_account({"a", "hunter2-password", {}, {}, {}}));
  std::string first;
  {
    // The inner scope ends this direct connection before the store writes again.
    RawDb raw(db_file());
    first = raw.text("SELECT password FROM remembered_accounts WHERE account = 'a'").value_or("");
  }
  ASSERT_TRUE(store.upsert_remembered_account({"a", "hunter2-password", {}, {}, {}}));
  RawDb raw(db_file());
  const std::string second = raw.text("SELECT password FROM remembered_accounts WHERE account = 'a'").value_or("");
  for (const auto& stored : {first, second}) {
    // The stored text must carry the sealed form, and no recognisable piece of the password may
    // show in it.
    EXPECT_TRUE(orvane::sealing::is_sealed(stored));
    EXPECT_EQ(stored.find("hunter2"), std::string::npos);
  }
  // Sealing the same password twice gives different text, so equal passwords cannot be spotted by
  // comparing stored values.
  EXPECT_NE(first, second);
}

TEST(AccountsBlank, AnswerWithoutOpeningTheDatabase) {
  TempDir dir;
  // The data folder is placed at the path of an ordinary file, so creating it must fail. Any
  // answer other than that failure shows that the database was not touched.
  std::ofstream(dir.path() / "file") << "x";
  Store store(file_key_options(dir.path() / "file"));
  orvane::CommandTable table;
  orvane::register_store(table, store);
  // The last name is an ideographic space, so the blank check has to know Unicode white space as
  // well as ASCII.
  for (const char* account : {"", "  ", "\n\t", "\u3000"}) {
    SCOPED_TRACE(testing::PrintToString(account));
    // The two commands treat a blank name differently: saving is an error, while deleting has
    // nothing to remove and succeeds with null.
    auto saved = call(table, "upsert_remembered_account", {{"record", {{"account", account}, {"password", "p"}}}});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "account is required");
    auto deleted = call(table, "delete_remembered_account", {{"account", account}});
    ASSERT_TRUE(deleted);
    EXPECT_TRUE(deleted->is_null());
  }
  // A real name reaches the database layer and answers its error.
  auto deleted = store.delete_remembered_account("x");
  ASSERT_FALSE(deleted);
  // A rfind that may match only at position 0 is a "starts with" test. The rest of the message
  // comes after the prefix and is left open.
  EXPECT_EQ(deleted.error().rfind("create app_data_dir failed: ", 0), 0u) << deleted.error();
}

TEST_F(Accounts, DeletingAMissingAccountSucceeds) {
  // Deleting is idempotent: the caller need not know whether the account was there.
  EXPECT_TRUE(store.delete_remembered_account("nobody"));
}

TEST_F(Accounts, InjectionTextIsStoredAsData) {
  const std::string name = "x'); DROP TABLE remembered_accounts; --";
  // The quotes would end an SQL literal if the values were pasted into the statement. Reading them
  // back unchanged, with the table still there, shows that they travel as data.
  ASSERT_TRUE(store.upsert_remembered_account({name, "'; DELETE FROM remembered_accounts; --", name, name, name}));
  auto accounts = store.list_remembered_accounts();
  ASSERT_TRUE(accounts);
  ASSERT_EQ(accounts->size(), 1u);
  EXPECT_EQ((*accounts)[0].account, name);
  EXPECT_EQ((*accounts)[0].password, "'; DELETE FROM remembered_accounts; --");
  EXPECT_EQ((*accounts)[0].uid, name);
}

TEST_F(Accounts, UnreadableRowsAreSkippedNotFatal) {
  ASSERT_TRUE(store.upsert_remembered_account({"good", "pw", {}, {}, {}}));
  {
    // Written around the store, since the store itself would not produce such rows. Values go in
    // by column position: account first, then password, then uid, with the time last.
    RawDb raw(db_file());
    raw.exec("INSERT INTO remembered_accounts VALUES ('blob-pw', x'01', NULL, NULL, NULL, 1)");
    raw.exec("INSERT INTO remembered_accounts VALUES ('blob-uid', 'pw', x'00', NULL, NULL, 2)");
    raw.exec("INSERT INTO remembered_accounts VALUES ('text-time', 'pw', NULL, NULL, NULL, 'soon')");
    // Has the prefix of a sealed password but a body that cannot be opened, so the row is skipped
    // and the raw text is not shown as a password.
    raw.exec("INSERT INTO remembered_accounts VALUES ('damaged', '" + std::string(orvane::sealing::kSealedPrefix) +
             "!!!!', NULL, NULL, NULL, 3)");
    // A password without the sealed prefix is taken as plain text and returned as it is, so rows
    // of this kind stay usable.
    raw.exec("INSERT INTO remembered_accounts VALUES ('legacy', 'plain-pw', NULL, NULL, NULL, 0)");
  }
  auto accounts = store.list_remembered_accounts();
  ASSERT_TRUE(accounts) << accounts.error();
  std::vector<std::string> names;
  for (const auto& a : *accounts) names.push_back(a.account + "=" + a.password);
  // The time 0 puts "legacy" behind "good", whose time comes from the fixture's clock. The four
  // damaged rows leave no trace and no error.
  EXPECT_EQ(names, (std::vector<std::string>{"good=pw", "legacy=plain-pw"}));
}

// ---- the `record` reader ----

struct RecordCase {
  const char* name;
  const char* json;
  // The whole message is compared, not just a part of it, so a change of wording fails the test.
  const char* error;  // nullptr: accepted
};

TEST(RememberedAccountInputReader, AcceptsAndRefusesShapes) {
  // Every accepted case uses account "a" and password "p", which the shared checks in the loop
  // rely on. An object may have extra members, but an array with a sixth item is refused. When
  // both required members are missing, the error names account, the first of them.
  const RecordCase cases[] = {
      {"all five", R"({"account":"a","password":"p","uid":"u","avatar":"v","name":"n"})", nullptr},
      {"optional members absent", R"({"account":"a","password":"p"})", nullptr},
      {"optional members null", R"({"account":"a","password":"p","uid":null,"avatar":null,"name":null})", nullptr},
      {"extra member ignored", R"({"account":"a","password":"p","remember":true})", nullptr},
      {"array of five", R"(["a","p",null,"v",null])", nullptr},
      {"both missing names account", R"({"uid":"u"})", "missing field `account`"},
      {"password missing", R"({"account":"a"})", "missing field `password`"},
      {"account null", R"({"account":null,"password":"p"})", "invalid type: null, expected a string for field `account`"},
      {"password number", R"({"account":"a","password":1})",
       "invalid type: integer `1`, expected a string for field `password`"},
      {"uid number", R"({"account":"a","password":"p","uid":42})",
       "invalid type: integer `42`, expected a string for field `uid`"},
      {"name object", R"({"account":"a","password":"p","name":{}})",
       "invalid type: map, expected a string for field `name`"},
      {"array of four", R"(["a","p",null,null])", "invalid length 4, expected struct RememberedAccountInput with 5 elements"},
      {"array of six", R"(["a","p",null,null,null,null])",
       "invalid length 6, expected struct RememberedAccountInput with 5 elements"},
      {"array with bad avatar", R"(["a","p",null,true,null])",
       "invalid type: boolean `true`, expected a string for field `avatar`"},
      {"string", R"("a")", "invalid type: string \"a\", expected struct RememberedAccountInput"},
      {"number", "7", "invalid type: integer `7`, expected struct RememberedAccountInput"},
      {"null", "null", "invalid type: null, expected struct RememberedAccountInput"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Json::parse runs on the test's own text, so a refusal comes from the shape of the value and
    // not from bad JSON.
    auto read = read_remembered_account_input(Json::parse(c.json));
    if (c.error) {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(), c.error);
    } else {
      ASSERT_TRUE(read) << read.error();
      EXPECT_EQ(read->account, "a");
      EXPECT_EQ(read->password, "p");
    }
  }
  // Null and the empty string must not be merged: uid is null and comes out absent, while name is
  // "" and comes out present but empty.
  auto exact = read_remembered_account_input(Json::parse(R"([" a ","",null,"v",""])"));
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->account, " a ");  // the reader takes strings as sent; the store trims
  EXPECT_EQ(exact->password, "");
  EXPECT_FALSE(exact->uid);
  EXPECT_EQ(exact->avatar, "v");
  EXPECT_EQ(exact->name, "");
}

TEST_F(Accounts, BadRecordsFailWithTheArgumentErrorAndChangeNothing) {
  // The last case below names this same account with password "p", so a save that went ahead in
  // spite of the bad uid would show as a changed password.
  ASSERT_TRUE(store.upsert_remembered_account({"kept", "pw", {}, {}, {}}));
  // A missing record and a malformed one share the same opening but differ after the colon: the
  // first names the missing key of the command, the others pass on the message of the record
  // reader.
  const std::pair<Json, std::string> cases[] = {
      {Json::object(), "invalid args `record` for command `upsert_remembered_account`: command "
                       "upsert_remembered_account missing required key record"},
      {{{"record", {{"password", "p"}}}},
       "invalid args `record` for command `upsert_remembered_account`: missing field `account`"},
      {{{"record", {{"account", "kept"}, {"password", "p"}, {"uid", 42}}}},
       "invalid args `record` for command `upsert_remembered_account`: invalid type: integer `42`, expected a "
       "string for field `uid`"},
  };
  for (const auto& [args, error] : cases) {
    SCOPED_TRACE(args.dump());
    auto answer = call(table, "upsert_remembered_account", args);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), error);
  }
  // The delete command takes its account directly among the arguments, so the message names
  // account and not record.
  auto missing_account = call(table, "delete_remembered_account", Json::object());
  ASSERT_FALSE(missing_account);
  EXPECT_EQ(missing_account.error(),
            "invalid args `account` for command `delete_remembered_account`: command delete_remembered_account "
            "missing required key account");
  auto accounts = store.list_remembered_accounts();
  ASSERT_TRUE(accounts);
  ASSERT_EQ(accounts->size(), 1u);
  // Still "pw" and still one row, so none of the refused calls reached the table.
  EXPECT_EQ((*accounts)[0].password, "pw");
}

// Pins where each store command runs: the two listings as Task, the four that change data as
// InPlace.
TEST(StoreCommands, RunWhereTheCommandTableSays) {
  TempDir dir;
  Store store(file_key_options(dir.path()));
  orvane::CommandTable table;
  orvane::register_store(table, store);
  const std::pair<const char*, orvane::Runs> expected[] = {
      {"set_auth_storage_value", orvane::Runs::InPlace},   {"remove_auth_storage_key", orvane::Runs::InPlace},
      {"list_auth_storage_entries", orvane::Runs::Task},   {"list_remembered_accounts", orvane::Runs::Task},
      {"upsert_remembered_account", orvane::Runs::InPlace}, {"delete_remembered_account", orvane::Runs::InPlace},
  };
  // The count makes a newly registered command fail here until it is added to the list with its
  // place to run.
  EXPECT_EQ(table.size(), std::size(expected));
  for (const auto& [name, runs] : expected) {
    SCOPED_TRACE(name);
    EXPECT_EQ(table.runs(name), runs);
  }
}

}  // namespace
}  // namespace store_test
