#include <gtest/gtest.h>
#include <sys/stat.h>

#include "emoji_cache/store.hpp"
#include "fixtures.hpp"

namespace ec = orvane::emoji_cache;
namespace fs = std::filesystem;
namespace t = orvane::test;

namespace {

ec::AppDirs dirs_at(const fs::path& base) { return {base / "cache", base / "data"}; }

TEST(EmojiStore, RootAndPackDirectoriesAreCreatedOnDemand) {
  t::TempDir tmp;
  auto root = ec::emoji_cache_root(dirs_at(tmp.path()));
  ASSERT_TRUE(root.ok());
  EXPECT_EQ(*root, tmp.path() / "cache" / "emoji");
  EXPECT_TRUE(fs::is_directory(*root));

  auto pack = ec::pack_dir(dirs_at(tmp.path()), " My Pack/1 ");
  ASSERT_TRUE(pack.ok());
  EXPECT_EQ(*pack, *root / "My_Pack_1");
  EXPECT_EQ(*ec::pack_dir(dirs_at(tmp.path()), std::nullopt), *root / "__default__");

  // Without a cache directory the data directory holds the cache.
  ec::AppDirs no_cache{orvane::make_error("no home"), tmp.path() / "data"};
  EXPECT_EQ(*ec::emoji_cache_root(no_cache), tmp.path() / "data" / "emoji");
  ec::AppDirs neither{orvane::make_error("no home"), orvane::make_error("no data home")};
  EXPECT_EQ(ec::emoji_cache_root(neither).error(), "resolve emoji cache dir failed: no data home");

  t::write_file(tmp.path() / "file" , "x");
  ec::AppDirs blocked{tmp.path() / "file", tmp.path() / "data"};
  EXPECT_EQ(ec::emoji_cache_root(blocked).error().rfind("create emoji cache dir failed: ", 0), 0u);
}

TEST(EmojiStore, FindAssetPathTriesThePackThenEveryPackTwoLevelsDeep) {
  t::TempDir tmp;
  const auto dirs = dirs_at(tmp.path());
  const fs::path root = *ec::emoji_cache_root(dirs);
  t::write_file(root / "p2" / "42.png", "x");
  t::write_file(root / "outer" / "inner" / "7.gif", "y");
  t::write_file(root / "a" / "b" / "c" / "9.gif", "too deep");

  auto in_other = ec::find_asset_path(dirs, std::string_view("p1"), "42");
  ASSERT_TRUE(in_other.ok());
  EXPECT_EQ(*in_other, root / "p2" / "42.png");
  EXPECT_TRUE(fs::is_directory(root / "p1"));  // the empty pack is left behind

  EXPECT_EQ(*ec::find_asset_path(dirs, std::nullopt, "7"), root / "outer" / "inner" / "7.gif");
  EXPECT_EQ(*ec::find_asset_path(dirs, std::nullopt, "9"), std::nullopt);
  EXPECT_EQ(*ec::find_asset_path(dirs, std::nullopt, "missing"), std::nullopt);
}

TEST(EmojiStore, RemovalDeletesTheAssetsFilesOnly) {
  t::TempDir tmp;
  const fs::path pack = tmp.path() / "p";
  for (std::string name : {"42.gif", "42.png", "42", "42.preview.png", "42.meta.json", "420.gif", "43.gif", "42.5.gif",
                           "42.5.meta.json"}) {
    t::write_file(pack / name, "x");
  }
  fs::create_directories(pack / "42.jpg");
  t::write_file(tmp.path() / "target.webp", "keep me");
  fs::create_symlink(tmp.path() / "target.webp", pack / "42.webp");

  ASSERT_TRUE(ec::remove_existing_asset_files(pack, "42").ok());
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(pack)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"420.gif", "43.gif", "42.5.meta.json", "42.jpg"}));
  EXPECT_EQ(t::read_file(tmp.path() / "target.webp"), "keep me");  // a link goes, never its target

  EXPECT_TRUE(ec::remove_existing_asset_files(tmp.path() / "missing", "42").ok());
}

// The tree of the statistics examples, with a link cycle and a link to a file added.
TEST(EmojiStore, StatsCountAssetFilesAndPacksAndEndOnLinkCycles) {
  t::TempDir tmp;
  const fs::path root = tmp.path() / "emoji";
  t::write_file(root / "p1" / "a.png", std::string(100, 'a'));
  t::write_file(root / "p1" / "a.preview.png", std::string(30, 'p'));
  t::write_file(root / "p1" / "a.meta.json", "{}");
  t::write_file(root / "p2" / "b.gif", std::string(50, 'b'));
  t::write_file(root / "only_meta" / "c.meta.json", "{}");
  t::write_file(root / "only_meta" / "c.preview.webp", "p");

  auto basic = ec::collect_stats_from_dir(root);
  ASSERT_TRUE(basic.ok());
  EXPECT_EQ(basic->total_bytes, 150u);
  EXPECT_EQ(basic->asset_count, 2u);
  EXPECT_EQ(basic->pack_names, (std::set<std::string>{"p1", "p2"}));

  t::write_file(root / "loose.bin", std::string(7, 'l'));  // in the root: bytes and a file, no pack
  t::write_file(root / "p2" / "sub" / "d.png", std::string(3, 'd'));
  t::write_file(root / "p3" / "sub" / "e.png", std::string(2, 'e'));  // same name "sub" counts once
  t::write_file(root / "p3" / "x.preview.anything", "p");
  t::write_file(root / "p3" / ".meta.json", "m");
  t::write_file(root / "p3" / "meta.json", std::string(4, 'm'));
  t::write_file(root / "p3" / "bad\xFF.png", "not counted");
  fs::create_directory_symlink(root, root / "p1" / "loop");  // a cycle back to the root
  fs::create_directory_symlink(root / "p1", root / "p2" / "sub" / "back");  // a second way into p1
  fs::create_symlink(root / "p1" / "a.png", root / "p3" / "link.png");

  auto walked = ec::collect_stats_from_dir(root);
  ASSERT_TRUE(walked.ok()) << walked.error();
  const std::uint64_t link_size = fs::read_symlink(root / "p3" / "link.png").native().size();
  // p1: 100; p2: 50 + sub(3 + back->p1 100, whose loop to the root is not entered again); p3: 2 + 4 + link;
  // loose 7.
  EXPECT_EQ(walked->total_bytes, 100u + 50u + 3u + 100u + 2u + 4u + link_size + 7u);
  EXPECT_EQ(walked->asset_count, 1u + 1u + 1u + 1u + 1u + 1u + 1u + 1u);
  EXPECT_EQ(walked->pack_names, (std::set<std::string>{"p1", "p2", "p3", "sub", "back"}));
}

TEST(EmojiStore, StatsOfAMissingDirectoryAreZero) {
  t::TempDir tmp;
  auto missing = ec::collect_stats_from_dir(tmp.path() / "none");
  ASSERT_TRUE(missing.ok());
  EXPECT_EQ(missing->asset_count, 0u);
  EXPECT_TRUE(missing->pack_names.empty());
}

// Paths that cannot be listed for any user, root included (permission bits would not stop root): the
// cache root is a regular file, or sits below one. Either is an error, not an empty cache.
TEST(EmojiStore, StatsFailOnADirectoryThatCannotBeListed) {
  t::TempDir tmp;
  t::write_file(tmp.path() / "plain", "x");
  for (const fs::path& root : {tmp.path() / "plain", tmp.path() / "plain" / "emoji"}) {
    SCOPED_TRACE(root.string());
    auto failed = ec::collect_stats_from_dir(root);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().rfind("read emoji cache dir failed: ", 0), 0u) << failed.error();
  }
}

TEST(EmojiStore, ClearingRemovesEverythingButNeverFollowsLinks) {
  t::TempDir tmp;
  const fs::path root = tmp.path() / "emoji";
  t::write_file(root / "p" / "a.png", "x");
  t::write_file(tmp.path() / "outside" / "keep.png", "keep");
  fs::create_directory_symlink(tmp.path() / "outside", root / "p" / "link");

  ASSERT_TRUE(ec::recreate_cache_root(root).ok());
  EXPECT_TRUE(fs::is_directory(root));
  EXPECT_TRUE(fs::is_empty(root));
  EXPECT_EQ(t::read_file(tmp.path() / "outside" / "keep.png"), "keep");

  ASSERT_TRUE(ec::recreate_cache_root(root).ok());  // twice in a row
  fs::remove_all(root);
  ASSERT_TRUE(ec::recreate_cache_root(root).ok());  // a missing root is created
  EXPECT_TRUE(fs::is_directory(root));
}

}  // namespace
