// The page's file scope: the app cache directory, "..", symbolic links, and files the dialogs
// granted to one window.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "desktop/file_scope.hpp"

namespace orvane::desktop {
namespace {

namespace fs = std::filesystem;

// Each test gets its own tree: a cache directory that the scope covers and a sibling data
// directory that it doesn't. The process id in the name keeps test programs that run at once
// apart, and clearing the tree first removes what an interrupted run left.
class FileScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("orvane-scope-" + std::to_string(::getpid()));
    fs::remove_all(root);
    cache = root / "cache";
    outside = root / "data";
    fs::create_directories(cache / "emoji" / "p1");
    fs::create_directories(outside);
    put(cache / "emoji" / "p1" / "a.png", "A");
    put(outside / "secret.txt", "S");
    put(outside / "doc.txt", "D");
    put(cache / "app_storage.sqlite3", "DB");
    // The names link-out and dir-out lie inside the cache but resolve outside it, so a check on
    // the path's text alone would let them through. link-in resolves inside and has to stay
    // readable.
    fs::create_symlink(outside / "secret.txt", cache / "link-out");
    fs::create_symlink(cache / "emoji" / "p1" / "a.png", cache / "link-in");
    fs::create_symlink(outside, cache / "dir-out");
  }
  void TearDown() override { fs::remove_all(root); }

  static void put(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  // Joining doesn't normalise, so "." and ".." segments reach the scope exactly as a test spells
  // them.
  std::string c(const std::string& rel) const { return (cache / rel).string(); }
  std::string o(const std::string& rel) const { return (outside / rel).string(); }

  fs::path root, cache, outside;
};

TEST_F(FileScopeTest, ReadsFollowTheCacheScope) {
  FileScope scope(cache);
  struct Case {
    std::string path;
    bool ok;
    const char* content;
  };
  // Some refused rows name real files: "emoji/../../data/secret.txt" resolves to the existing
  // data/secret.txt, and "emoji/./p1/a.png" to the very file the first row reads. The spelling is
  // what gets them refused.
  const Case cases[] = {
      {c("emoji/p1/a.png"), true, "A"},
      {c("link-in"), true, "A"},
      {c("link-out"), false, nullptr},                      // a link inside that points outside
      {c("dir-out/secret.txt"), false, nullptr},            // through a linked directory
      {c("emoji/../../data/secret.txt"), false, nullptr},  // ".." segments
      {c("emoji/./p1/a.png"), false, nullptr},
      {c("app_storage.sqlite3"), false, nullptr},  // the stores are never the page's
      {o("secret.txt"), false, nullptr},
      {"emoji/p1/a.png", false, nullptr},  // relative
      {"", false, nullptr},
      {c("emoji/p1/missing.png"), false, nullptr},
      {c("emoji"), false, nullptr},  // a directory
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.path);
    auto read = scope.read("main", k.path);
    // ASSERT, because the content check below dereferences the result and needs it to hold a
    // value.
    ASSERT_EQ(read.ok(), k.ok) << (read.ok() ? "" : read.error());
    if (k.ok) {
      EXPECT_EQ(*read, k.content);
    }
  }
}

TEST_F(FileScopeTest, WritesStayInsideTheCache) {
  FileScope scope(cache);
  EXPECT_TRUE(scope.write("main", c("emoji/p1/new.bin"), "N").ok());
  EXPECT_EQ(*scope.read("main", c("emoji/p1/new.bin")), "N");
  // The first three paths are three spellings of one file, data/planted.txt. The "-wal" file is
  // not on disk, so its refusal has to come from its name.
  for (const std::string& path : {c("dir-out/planted.txt"), c("emoji/../../data/planted.txt"), o("planted.txt"),
                                  c("app_storage.sqlite3"), c("remembered_accounts.sqlite3-wal"),
                                  cache.string()}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(scope.write("main", path, "X").ok());
  }
  EXPECT_FALSE(fs::exists(outside / "planted.txt"));
  // Replacing a link inside the cache replaces the link, never the file it points to.
  EXPECT_TRUE(scope.write("main", c("link-out"), "L").ok());
  // Read directly from disk, since the scope itself would refuse this outside path.
  std::ifstream secret(outside / "secret.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(secret), {}), "S");
}

TEST_F(FileScopeTest, ADialogGrantAddsThatFileForThatWindowOnly) {
  FileScope scope(cache);
  EXPECT_FALSE(scope.read("modal-profile-edit", o("doc.txt")).ok());
  scope.grant("modal-profile-edit", o("doc.txt"));
  EXPECT_EQ(*scope.read("modal-profile-edit", o("doc.txt")), "D");
  EXPECT_FALSE(scope.read("main", o("doc.txt")).ok());               // another window
  EXPECT_FALSE(scope.read("modal-profile-edit", o("secret.txt")).ok());  // a neighbour
  EXPECT_FALSE(scope.read("modal-profile-edit", o("./doc.txt")).ok());   // spelled differently
  // The answer has two layers: ok() tells whether the window may ask about the path, value()
  // whether the file is there.
  EXPECT_TRUE(scope.exists("modal-profile-edit", o("doc.txt")).value());
  EXPECT_FALSE(scope.exists("modal-profile-edit", o("secret.txt")).ok());

  // A save dialog's answer may not exist yet: the window writes it, then reads it back.
  scope.grant("main", o("saved.txt"));
  EXPECT_FALSE(scope.exists("main", o("saved.txt")).value());
  ASSERT_TRUE(scope.write("main", o("saved.txt"), "W").ok());
  EXPECT_EQ(*scope.read("main", o("saved.txt")), "W");

  // The file stays on disk, so the failed read below comes from the dropped grant alone.
  scope.forget("main");
  EXPECT_FALSE(scope.read("main", o("saved.txt")).ok());
}

TEST_F(FileScopeTest, OnlyPlainAbsolutePathsCanBeGranted) {
  FileScope scope(cache);
  // o("") already ends in a slash, so adding another gives "data//", a doubled separator at the
  // end; the last path has one in the middle.
  for (const std::string& path : {o("../data/doc.txt"), std::string("relative.txt"), o("") + "/", std::string("/"),
                                  root.string() + "//data/doc.txt"}) {
    SCOPED_TRACE(path);
    scope.grant("main", path);
    EXPECT_FALSE(scope.granted("main", path));
  }
  // The same path is granted to a named window in the test above, so here the empty label is the
  // reason for refusal.
  scope.grant("", o("doc.txt"));
  EXPECT_FALSE(scope.granted("", o("doc.txt")));
}

TEST_F(FileScopeTest, OldestGrantGoesWhenAWindowHoldsTooMany) {
  // With a limit of 2, the third grant pushes out "a" and keeps "b" and "c". None of these files
  // exist, and grants don't need them to.
  FileScope scope(cache, 2);
  scope.grant("main", o("a"));
  scope.grant("main", o("b"));
  scope.grant("main", o("c"));
  EXPECT_FALSE(scope.granted("main", o("a")));
  EXPECT_TRUE(scope.granted("main", o("b")));
  EXPECT_TRUE(scope.granted("main", o("c")));
}

}  // namespace
}  // namespace orvane::desktop
