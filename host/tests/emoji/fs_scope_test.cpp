/*
 * Checks which paths may be read from the app's cache directory and what a permitted or refused
 * read returns. The first test judges paths as plain text, with no files on disk. The fixture
 * tests then build a real cache beside a data directory and read through read_app_cache_file,
 * which also has to hold when symbolic links lead out of the cache. One read is repeated through
 * the plug-in command table, where the bytes arrive as Base64.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "emoji_cache/commands.hpp"
#include "emoji_cache/fs_scope.hpp"
#include "fixtures.hpp"

namespace ec = orvane::emoji_cache;
namespace fs = std::filesystem;
namespace t = orvane::test;

namespace {

TEST(EmojiFsScope, LexicalScopeIsTheCacheDirectoryAndBelow) {
  const fs::path cache = "/home/u/.cache/app";
  struct Case {
    std::string path;
    bool allowed;
  };
  // Matching goes by whole path components, so app2 is refused although its text begins with the
  // cache path. A "." component is refused even where the result would still lie inside, as in
  // app/emoji/./x.
  const Case cases[] = {
      {"/home/u/.cache/app", true},
      {"/home/u/.cache/app/emoji/p/42.png", true},
      {"/home/u/.cache/app/", true},
      {"/home/u/.cache/app2/x", false},
      {"/home/u/.cache", false},
      {"/home/u/.cache/app/../secret", false},
      {"/home/u/.cache/app/emoji/./x", false},
      {"emoji/p/42.png", false},
      {"", false},
      {"/etc/passwd", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ec::in_app_cache_scope(cache, c.path), c.allowed);
  }
}

// The cache and data directories are siblings under tmp, so a path that climbs out of the cache
// reaches a file that really exists, and its refusal cannot be mistaken for a missing file.
class EmojiFsRead : public ::testing::Test {
 protected:
  void SetUp() override {
    cache = tmp.path() / "cache";
    data = tmp.path() / "data";
    // The explicit length of 7 keeps the NUL byte and the two bytes after it; a plain literal
    // would end after PNG.
    t::write_file(cache / "emoji" / "p" / "42.png", std::string("\x89PNG\0\x01\xff", 7));
    t::write_file(data / "remembered_accounts.sqlite3", "secret accounts");
    t::write_file(tmp.path() / "outside.txt", "outside");
  }
  t::TempDir tmp;
  fs::path cache;
  fs::path data;
};

TEST_F(EmojiFsRead, ReturnsTheBytesOfAFileInTheCache) {
  auto bytes = ec::read_app_cache_file(cache, (cache / "emoji" / "p" / "42.png").string());
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  EXPECT_EQ(*bytes, std::string("\x89PNG\0\x01\xff", 7));

  // Through the plug-in body: Base64 text, as the page's readFile expects.
  orvane::CommandTable plugins;
  plugins.define("plugin:fs|read_file", orvane::Runs::Task, ec::fs_read_file_body(cache));
  std::optional<orvane::Answer> answer;
  // The last argument runs the job at once, so the answer is set before the assertion below reads
  // it.
  plugins.dispatch(
      "plugin:fs|read_file", {{"path", (cache / "emoji" / "p" / "42.png").string()}}, "main",
      [&](orvane::Answer a) { answer.emplace(std::move(a)); }, [](std::function<void()> job) { job(); });
  ASSERT_TRUE(answer && answer->ok());
  // The bytes 89 50 4E, 47 00 01 and FF encode to iVBO, RwAB and the padded /w==.
  EXPECT_EQ(answer->value(), nlohmann::json("iVBORwAB/w=="));
}

TEST_F(EmojiFsRead, RefusesAFileLargerThanTheCapAndTheWebViewsOwnCache) {
  // The cap is inclusive: 101 bytes fail against a cap of 100 and pass against 101.
  t::write_file(cache / "emoji" / "p" / "big.png", std::string(101, 'x'));
  auto big = ec::read_app_cache_file(cache, (cache / "emoji" / "p" / "big.png").string(), 100);
  ASSERT_FALSE(big.ok());
  EXPECT_NE(big.error().find("file too large"), std::string::npos);
  EXPECT_TRUE(ec::read_app_cache_file(cache, (cache / "emoji" / "p" / "big.png").string(), 101).ok());

  t::write_file(cache / "webview" / "WebKitCache" / "Version 16" / "Records" / "r", "response");
  const std::string cached = (cache / "webview" / "WebKitCache" / "Version 16" / "Records" / "r").string();
  EXPECT_FALSE(ec::in_app_cache_scope(cache, cached));
  EXPECT_FALSE(ec::in_app_cache_scope(cache, (cache / "webview").string()));
  EXPECT_TRUE(ec::in_app_cache_scope(cache, (cache / "webviews" / "x").string()));
  EXPECT_EQ(ec::read_app_cache_file(cache, cached).error(), "forbidden path: " + cached);
}

TEST_F(EmojiFsRead, RefusesEverythingOutsideTheCache) {
  // The store beside the cache, even when it lies inside the cache directory.
  t::write_file(cache / "remembered_accounts.sqlite3", "secret");
  // SQLite keeps recent commits in the -wal file, so it can hold the same secrets as the database.
  t::write_file(cache / "remembered_accounts.sqlite3-wal", "secret");
  // These three links have harmless paths by text alone; only resolving them shows that the target
  // is outside. With datalink it is a directory in the middle of the path that leaves the cache.
  fs::create_symlink(tmp.path() / "outside.txt", cache / "emoji" / "p" / "link.png");
  fs::create_directory_symlink(data, cache / "emoji" / "datalink");
  fs::create_symlink(data / "remembered_accounts.sqlite3", cache / "emoji" / "innocent.png");
  t::write_file(cache / "emoji" / "p" / "inner.png", "inner");
  fs::create_symlink(cache / "emoji" / "p" / "inner.png", cache / "emoji" / "p" / "inside-link.png");

  const std::string refused[] = {
      (data / "remembered_accounts.sqlite3").string(),
      (cache / "remembered_accounts.sqlite3").string(),
      (cache / "remembered_accounts.sqlite3-wal").string(),
      cache.string() + "/emoji/../../data/remembered_accounts.sqlite3",
      cache.string() + "/emoji/p/../../../outside.txt",
      (cache / "emoji" / "p" / "link.png").string(),
      (cache / "emoji" / "datalink" / "remembered_accounts.sqlite3").string(),
      (cache / "emoji" / "innocent.png").string(),
      "emoji/p/42.png",
      "/etc/passwd",
  };
  for (const auto& path : refused) {
    SCOPED_TRACE(path);
    auto bytes = ec::read_app_cache_file(cache, path);
    ASSERT_FALSE(bytes.ok());
    // The message repeats the path as requested, not the target a link resolves to.
    EXPECT_EQ(bytes.error(), "forbidden path: " + path);
  }

  // A link that stays inside the cache is fine; a missing file or a directory is an error of its own.
  EXPECT_EQ(*ec::read_app_cache_file(cache, (cache / "emoji" / "p" / "inside-link.png").string()), "inner");
  auto missing = ec::read_app_cache_file(cache, (cache / "emoji" / "p" / "none.png").string());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "failed to read file: No such file or directory");
  EXPECT_FALSE(ec::read_app_cache_file(cache, (cache / "emoji").string()).ok());
}

}  // namespace
