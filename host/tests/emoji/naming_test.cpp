/*
 * Checks how ids and URLs from outside become file names in the emoji cache, and how those names
 * are recognised again. The first tests turn pack and asset ids into a single bounded path
 * component. The next ones pick a file extension from the URL, the content type or the asset type.
 * The rest tell asset, preview and metadata files apart by name, look up an asset in a directory
 * and create parent directories. Lookup depends on the naming being repeatable: the same id has to
 * give the same name each time.
 */
#include <gtest/gtest.h>

#include "emoji_cache/naming.hpp"
#include "fixtures.hpp"

namespace ec = orvane::emoji_cache;
namespace fs = std::filesystem;
using orvane::test::TempDir;
using orvane::test::write_file;

namespace {

struct SanitizeCase {
  std::string input;
  std::string expected;
};

TEST(EmojiNaming, SanitizeSegmentKeepsSafeCharactersAndStripsEnds) {
  // Each unsafe character becomes one "_" without merging neighbours, then "_" is stripped from
  // the ends, then ".". The order shows in two cases: "_.a._" loses its underscores, then its
  // dots, and gives "a", while "._a_." has no outer underscores at first, loses only its dots and
  // keeps "_a_". In the same way "../../etc" becomes ".._.._etc" and then "_.._etc".
  const SanitizeCase cases[] = {
      {" sticker pack 01 ", "sticker_pack_01"},
      {"a  b", "a__b"},
      {"a/b", "a_b"},
      {"a\\b:c", "a_b_c"},
      {"../../etc", "_.._etc"},
      {"._a_.", "_a_"},
      {"_.a._", "a"},
      {".hidden", "hidden"},
      {"-x-", "-x-"},
      {"Pack.V2", "Pack.V2"},
      {"a.b", "a.b"},
      {" My Pack/1 ", "My_Pack_1"},
      {"\xE8\xA1\xA8\xE6\x83\x85" "1", "1"},  // two Chinese characters, then 1
      {"a\xF0\x9F\x98\x80" "b", "a_b"},        // a four-byte emoji is one "_"
      {"\t\n x \xE3\x80\x80", "x"},            // Unicode white space trimmed (ideographic space)
      {"a\x01\x1f" "b", "a__b"},               // control characters
      {"a\xFF" "b", "a_b"},                    // a byte that is not UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(ec::sanitize_segment(c.input, "__default__"), c.expected);
  }
}

TEST(EmojiNaming, SanitizeSegmentFallsBackWhenNothingIsLeft) {
  // Every input here is only white space, or turns into nothing but "_" and "." characters that
  // the stripping removes, so the caller's fallback is returned unchanged, underscores included.
  for (std::string input : {"", "   ", "___", "..", "\xE8\xA1\xA8\xE6\x83\x85", "/", "\x01\x02"}) {
    SCOPED_TRACE(input);
    EXPECT_EQ(ec::sanitize_segment(input, "__default__"), "__default__");
    EXPECT_EQ(ec::sanitize_segment(input, "asset"), "asset");
  }
}

TEST(EmojiNaming, PackAndAssetNamesDefaultAndStayOneSafeComponent) {
  EXPECT_EQ(ec::pack_name(std::nullopt), "__default__");
  EXPECT_EQ(ec::pack_name(""), "__default__");
  EXPECT_EQ(ec::pack_name("   "), "__default__");
  EXPECT_EQ(ec::pack_name("___"), "__default__");
  EXPECT_EQ(ec::pack_name(".."), "__default__");
  EXPECT_EQ(ec::asset_name(" "), "asset");

  // The explicit length 3 keeps the NUL inside "x\0y"; as a plain literal the string would be just
  // "x".
  const std::string hostile[] = {"/", "..", "../..", "/etc/passwd", "a/../../b", std::string("x\0y", 3),
                                 "\x7f\x1b[31m", std::string(5000, 'a'), std::string(3000, '/'),
                                 "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "C:\\Windows\\x"};
  for (const auto& id : hostile) {
    SCOPED_TRACE(id.substr(0, 40));
    for (const std::string& name : {ec::pack_name(id), ec::asset_name(id)}) {
      EXPECT_FALSE(name.empty());
      EXPECT_EQ(name.find('/'), std::string::npos);
      EXPECT_EQ(name.find('\0'), std::string::npos);
      EXPECT_NE(name.front(), '.');
      EXPECT_NE(name, "..");
      // Common Linux file systems allow at most 255 bytes in one name, so the limit counts bytes,
      // not characters.
      EXPECT_LE(name.size(), 255u);
    }
    EXPECT_LE(ec::preview_file_name(ec::asset_name(id)).size(), 255u);
  }
}

TEST(EmojiNaming, VeryLongIdsGetDistinctNamesThatFitADirectoryEntry) {
  // The two ids differ only in their 600th character, so cutting them to length would give both
  // the same name and let one asset overwrite the other.
  const std::string a(600, 'a');
  const std::string b = std::string(599, 'a') + "b";
  EXPECT_NE(ec::asset_name(a), ec::asset_name(b));
  EXPECT_NE(ec::pack_name(a), ec::pack_name(b));
  EXPECT_EQ(ec::asset_name(a), ec::asset_name(a));
  // Names that already fit are left exactly as sanitised.
  EXPECT_EQ(ec::asset_name(std::string(243, 'z')), std::string(243, 'z'));
  // A pack name may use all 255 bytes, but an asset name stops at 243 because ".preview.png" adds
  // 12 more: 243 + 12 = 255.
  EXPECT_EQ(ec::pack_name(std::string(255, 'z')), std::string(255, 'z'));
}

struct ExtCase {
  std::string input;
  std::optional<std::string> expected;
};

TEST(EmojiNaming, ExtensionFromUrl) {
  const ExtCase cases[] = {
      {"http://h/s/Smile.PNG?v=2", "png"},  {"http://h/s/a1.PNG?v=2", "png"},
      {"http://h/a.WebP?x.png", "webp"},    {"http://h/a1.png#top", std::nullopt},
      {"http://h/archive.tar.gz", "gz"},    {"http://h/file.json", "json"},
      {"http://h/a.jpeg", "jpeg"},          {"http://h/a.x", std::nullopt},
      {"http://h/a.abcdefghi", std::nullopt}, {"http://h/a.", std::nullopt},
      {"http://h/dir.old/file", std::nullopt}, {"http://cdn.example.com/sticker", std::nullopt},
      {"http://example.com", "com"},        {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(ec::extension_from_url(c.input), c.expected);
  }
}

TEST(EmojiNaming, ExtensionFromContentTypeAndAssetType) {
  // The whole value must match after trimming and lowercasing, so a parameter such as ";
  // charset=x" leaves no extension.
  const ExtCase content_types[] = {
      {" IMAGE/PNG ", "png"},          {"image/apng", "png"},  {"image/svg+xml", "svg"},
      {"image/png; charset=x", std::nullopt}, {"", std::nullopt}, {"image/webp", "webp"},
      {"image/jpeg", "jpg"},           {"image/jpg", "jpg"},   {"image/gif", "gif"},
      {"text/html", std::nullopt},
  };
  for (const auto& c : content_types) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(ec::extension_from_content_type(c.input), c.expected);
  }
  // Here a format name anywhere in the text is enough, as in Sticker-WEBP. When two occur, webp
  // wins over gif. Unlike the content type, svg is not known here.
  const ExtCase asset_types[] = {
      {"Sticker-WEBP", "webp"}, {"apng", "png"},      {"image/apng", "png"},  {"JPEG", "jpg"},
      {"gif+webp", "webp"},     {"svg", std::nullopt}, {"", std::nullopt},    {"jpg", "jpg"},
      {"GIF", "gif"},
  };
  for (const auto& c : asset_types) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(ec::extension_from_asset_type(c.input), c.expected);
  }
  // The sources are tried in the order URL, content type, asset type, then "img". One that yields
  // nothing, like text/html, passes the choice on to the next.
  EXPECT_EQ(ec::choose_extension("http://h/x", "", ""), "img");
  EXPECT_EQ(ec::choose_extension("http://h/x", "image/gif", "png"), "gif");
  EXPECT_EQ(ec::choose_extension("http://h/x", "text/html", "png"), "png");
  EXPECT_EQ(ec::choose_extension("http://h/x.webp", "image/gif", "png"), "webp");
}

TEST(EmojiNaming, AssetAndPreviewNameTests) {
  struct Case {
    std::string name;
    bool asset;
    bool preview;
  };
  // A preview needs an extension after ".preview", so plain "x.preview" counts as an asset. The
  // comparison is case-sensitive, and metadata files are neither kind.
  const Case cases[] = {
      {"x", true, false},           {"x.png", true, false},          {"x.y.png", true, false},
      {"x.preview.png", false, true}, {"x.preview.webp", false, true}, {"x.preview", true, false},
      {"x.meta.json", false, false}, {"y.meta.json", false, false},   {"xy.png", false, false},
      {"X.png", false, false},       {"x\xFF.png", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ec::is_asset_file(fs::path("/p") / c.name, "x"), c.asset);
    EXPECT_EQ(ec::is_preview_file(fs::path("/p") / c.name, "x"), c.preview);
  }
  // With the id "x.meta" this name looks like id plus ".json", yet the ".meta.json" ending still
  // rules it out as an asset.
  EXPECT_FALSE(ec::is_asset_file("/p/x.meta.json", "x.meta"));
  EXPECT_FALSE(ec::is_asset_file("/", "x"));
  // The removal example: 42, 42.gif, 42.x.png are asset files of 42; 420.png is not.
  for (std::string name : {"42", "42.gif", "42.x.png"}) EXPECT_TRUE(ec::is_asset_file(fs::path("/p") / name, "42"));
  // The id must be the whole name or be followed by a dot; a shared prefix is not enough.
  EXPECT_FALSE(ec::is_asset_file("/p/420.png", "42"));
}

TEST(EmojiNaming, FindAssetInDirTakesRegularFilesAndLinksToThem) {
  TempDir tmp;
  EXPECT_EQ(ec::find_asset_in_dir(tmp.path() / "missing", "x"), std::nullopt);

  const fs::path dir = tmp.path() / "p";
  write_file(dir / "x.preview.png", "p");
  write_file(dir / "x.meta.json", "{}");
  fs::create_directories(dir / "x.png");  // a directory never counts
  EXPECT_EQ(ec::find_asset_in_dir(dir, "x"), std::nullopt);

  write_file(tmp.path() / "elsewhere.gif", "GIF89a");
  fs::create_symlink(tmp.path() / "elsewhere.gif", dir / "x.gif");
  // The result is the path of the link inside the directory, not of the file it points to.
  EXPECT_EQ(ec::find_asset_in_dir(dir, "x"), dir / "x.gif");

  fs::create_symlink(tmp.path() / "nothing", dir / "y.gif");  // a dangling link is no file
  EXPECT_EQ(ec::find_asset_in_dir(dir, "y"), std::nullopt);
}

TEST(EmojiNaming, EnsureParentDir) {
  TempDir tmp;
  EXPECT_TRUE(ec::ensure_parent_dir(tmp.path() / "a" / "b" / "file.png").ok());
  EXPECT_TRUE(fs::is_directory(tmp.path() / "a" / "b"));
  EXPECT_TRUE(ec::ensure_parent_dir(tmp.path() / "a" / "b" / "file.png").ok());
  // A bare file name has an empty parent, so there is nothing to create and that is a success.
  EXPECT_TRUE(ec::ensure_parent_dir("file.png").ok());

  // A regular file stands where a directory is needed, so creating "sub" below it has to fail.
  write_file(tmp.path() / "blocker", "x");
  auto blocked = ec::ensure_parent_dir(tmp.path() / "blocker" / "sub" / "file.png");
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.error().rfind("create emoji cache parent dir failed: ", 0), 0u) << blocked.error();
}

}  // namespace
