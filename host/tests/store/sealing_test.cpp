// Sealing, the file key, and the legacy cache cleanup.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "store/legacy_cleanup.hpp"
#include "store/sealing.hpp"
#include "store/sealing_key.hpp"
#include "support.hpp"

namespace store_test {
namespace {

namespace sealing = orvane::sealing;

// Every byte gets the same value, so key_of(1) and key_of(2) differ throughout, and two calls with
// one fill give equal keys without any key file.
sealing::Key key_of(unsigned char fill) {
  sealing::Key key;
  key.bytes.fill(fill);
  return key;
}

TEST(Sealing, RoundTripsWithAFreshNonceEachTime) {
  const auto key = key_of(1);
  for (const std::string& plain : {std::string(), std::string(" "), std::string("中文 😀"), std::string(100000, 'z')}) {
    // The cut counts bytes, not characters: the third text has 3 + 3 + 1 + 4 = 11 bytes, so its
    // label ends inside the emoji. Only the failure label is shortened; the full text is sealed.
    SCOPED_TRACE(plain.substr(0, 10));
    auto a = sealing::seal(key, plain);
    auto b = sealing::seal(key, plain);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(sealing::is_sealed(*a));
    // One key and one text must still give two different sealed strings, even for the empty text.
    // A repeated nonce would make them equal.
    EXPECT_NE(*a, *b);
    EXPECT_EQ(sealing::unseal(key, *a).value(), plain);
    EXPECT_EQ(sealing::unseal(key, *b).value(), plain);
  }
}

TEST(Sealing, PlainTextPassesAndBrokenSealsAreRefused) {
  const auto key = key_of(1);
  // Text without the seal prefix comes back unchanged and counts as success, so callers can pass
  // values that were never sealed.
  EXPECT_EQ(sealing::unseal(key, "plain value").value(), "plain value");
  EXPECT_EQ(sealing::unseal(key, "").value(), "");

  auto sealed = sealing::seal(key, "value");
  ASSERT_TRUE(sealed);
  std::string flipped = *sealed;
  // Padded Base64 ends in at most two '=' signs, so the third character from the end is not
  // padding. Choosing between 'A' and 'B' makes sure the character really changes.
  flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
  const std::string prefix(sealing::kSealedPrefix);
  // Besides the altered seal, these are a prefix with nothing after it, a body that decodes to
  // just three bytes, characters outside the Base64 alphabet, and a seal cut to 30 characters.
  for (const std::string& broken : {flipped, prefix, prefix + "AAAA", prefix + "not base64!", sealed->substr(0, 30)}) {
    SCOPED_TRACE(broken);
    auto opened = sealing::unseal(key, broken);
    ASSERT_FALSE(opened);
    // Searching backwards from position 0 can match only at the start, so this checks how the
    // message begins.
    EXPECT_EQ(opened.error().rfind("unseal value failed: ", 0), 0u);
  }
  EXPECT_FALSE(sealing::unseal(key_of(2), *sealed));
}

TEST(Sealing, Base64RoundTrips) {
  // Lengths 0 to 3 cover each form of padding: "f" gives "Zg==", "fo" gives "Zm8=" and "foo" gives
  // "Zm9v". The last text starts with a NUL, so its length of 4 has to be given.
  for (const std::string& bytes : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                                  std::string("\0\xff\x10\x80", 4)}) {
    std::string decoded;
    ASSERT_TRUE(sealing::base64_decode(sealing::base64_encode(bytes), decoded));
    EXPECT_EQ(decoded, bytes);
  }
  std::string out;
  // Three characters are not a whole group of four, and padding may not stand in the middle of a
  // group.
  EXPECT_FALSE(sealing::base64_decode("abc", out));
  EXPECT_FALSE(sealing::base64_decode("a=bc", out));
}

TEST(FileKey, IsCreatedPrivateOnceAndReused) {
  TempDir dir;
  auto first = sealing::load_key({dir.path(), false, std::chrono::milliseconds(100)});
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->source, sealing::KeySource::File);
  const fs::path file = dir.path() / sealing::kKeyFileName;
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  auto second = sealing::load_key({dir.path(), false, std::chrono::milliseconds(100)});
  ASSERT_TRUE(second);
  // The second load has to read the first one's file. A new key here would leave values sealed
  // earlier unreadable.
  EXPECT_TRUE(first->key == second->key);
}

TEST(FileKey, ADamagedKeyFileIsMovedAsideAndReplaced) {
  TempDir dir;
  // The temporary stream closes at the end of the statement, so the five bytes are on disk before
  // load_key looks.
  std::ofstream(dir.path() / sealing::kKeyFileName) << "short";
  auto loaded = sealing::load_key({dir.path(), false, std::chrono::milliseconds(100)});
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_TRUE(fs::exists(dir.path() / (std::string(sealing::kKeyFileName) + ".damaged")));
  EXPECT_EQ(fs::file_size(dir.path() / sealing::kKeyFileName), 32u);
}

TEST(FileKey, StoresOfOneDataDirectoryShareTheKey) {
  TempDir dir;
  Store a(file_key_options(dir.path()));
  // The second store runs as instance-2 with its own profile folder, so the shared key must come
  // from the data directory.
  Store b(file_key_options(dir.path(), instance_profile(dir.path(), 2)));
  auto sealed = a.seal_value("shared");
  ASSERT_TRUE(sealed);
  EXPECT_EQ(b.unseal_value(*sealed).value(), "shared");
}

// ---- legacy cleanup ----

struct CleanupCase {
  const char* name;
  std::optional<orvane::remembered_accounts::InstanceProfile> profile;
  std::vector<std::string> present;   // files made before the cleanup
  std::vector<std::string> remaining;  // files expected afterwards
};

TEST(LegacyCleanup, RemovesTheThreeFilesForTheDefaultInstanceOnly) {
  const std::string db = "conversation_cache.sqlite3";
  // The second database's -wal file shares its ending with a file to be removed, which exposes a
  // cleanup that matches by suffix.
  const std::vector<std::string> all = {db, db + "-shm", db + "-wal", "remembered_accounts.sqlite3",
                                        "remembered_accounts.sqlite3-wal"};
  const std::vector<std::string> kept = {"remembered_accounts.sqlite3", "remembered_accounts.sqlite3-wal"};
  const CleanupCase cases[] = {
      {"default", orvane::remembered_accounts::InstanceProfile{"default", std::nullopt}, all, kept},
      {"no profile", std::nullopt, all, kept},
      {"only wal", std::nullopt, {db + "-wal"}, {}},
      {"other instance", orvane::remembered_accounts::InstanceProfile{"instance-2", fs::path("/nowhere")}, all, all},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& f : c.present) std::ofstream(dir.path() / f) << "x";
    orvane::cleanup_legacy_conversation_cache(dir.path(), c.profile);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so both lists are sorted before they are compared.
    std::sort(left.begin(), left.end());
    auto expected = c.remaining;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
  }
}

TEST(LegacyCleanup, NeverRemovesADirectoryAndNeverFails) {
  TempDir dir;
  // A directory under the database's name must stay, and meeting it must not keep the two files
  // beside it from being removed.
  fs::create_directory(dir.path() / "conversation_cache.sqlite3");
  std::ofstream(dir.path() / "conversation_cache.sqlite3-shm") << "x";
  std::ofstream(dir.path() / "conversation_cache.sqlite3-wal") << "x";
  orvane::cleanup_legacy_conversation_cache(dir.path(), std::nullopt);
  EXPECT_TRUE(fs::is_directory(dir.path() / "conversation_cache.sqlite3"));
  EXPECT_FALSE(fs::exists(dir.path() / "conversation_cache.sqlite3-shm"));
  EXPECT_FALSE(fs::exists(dir.path() / "conversation_cache.sqlite3-wal"));
  // A missing directory and an empty path have nothing to remove; the test passes as long as
  // neither call throws.
  orvane::cleanup_legacy_conversation_cache(dir.path() / "missing", std::nullopt);
  orvane::cleanup_legacy_conversation_cache({}, std::nullopt);
}

}  // namespace
}  // namespace store_test
