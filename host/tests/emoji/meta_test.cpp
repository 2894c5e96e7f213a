/*
 * Checks how the metadata beside each cached emoji asset is written, parsed and kept consistent
 * with the asset file. The tests go from exact JSON output and round trips, through what
 * parse_meta accepts and refuses, to write_asset_and_meta, which writes the asset first and the
 * metadata second. The last test covers write_file_replacing on its own: a failed replacement must
 * leave the old content and no stray files. Write failures come back as results whose message
 * begins with the step that failed, while unreadable metadata simply reads as nothing.
 */
#include <gtest/gtest.h>

#include <set>

#include "emoji_cache/files.hpp"
#include "emoji_cache/meta.hpp"
#include "emoji_cache/naming.hpp"
#include "fixtures.hpp"

namespace ec = orvane::emoji_cache;
namespace fs = std::filesystem;
using orvane::test::read_file;
using orvane::test::TempDir;
using orvane::test::write_file;

namespace {

TEST(EmojiMeta, WritesOneCompactObjectInKeyOrderWithoutNewline) {
  TempDir tmp;
  // The four values are hash, source URL, file name and preview file name, in that order; empty
  // ones are still written as "" rather than dropped.
  const ec::EmojiAssetMeta meta{"", "http://h/s/Smile.PNG?v=2", "42.png", ""};
  ASSERT_TRUE(ec::write_asset_meta(tmp.path(), "42", meta).ok());
  EXPECT_EQ(read_file(tmp.path() / "42.meta.json"),
            R"({"hash":"","source_url":"http://h/s/Smile.PNG?v=2","file_name":"42.png","preview_file_name":""})");

  // A second write replaces the whole content.
  ASSERT_TRUE(ec::write_asset_meta(tmp.path(), "42", {"h", "u", "42.gif", "42.preview.png"}).ok());
  EXPECT_EQ(read_file(tmp.path() / "42.meta.json"),
            R"({"hash":"h","source_url":"u","file_name":"42.gif","preview_file_name":"42.preview.png"})");
  // Nothing but the meta file is left in the directory (no temporary files).
  std::size_t entries = 0;
  // A leftover temporary file from either write would raise this count above one.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(tmp.path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(EmojiMeta, RoundTripsSpecialCharacters) {
  TempDir tmp;
  // Quotes, a backslash, control characters, a three-byte and a four-byte UTF-8 character all have
  // to survive JSON escaping and come back unchanged.
  const ec::EmojiAssetMeta meta{"q\"uote\\back", "http://h/\xE8\xA1\xA8?a=\x01\n\t", "a.png",
                                "\xF0\x9F\x98\x80.preview.png"};
  ASSERT_TRUE(ec::write_asset_meta(tmp.path(), "a", meta).ok());
  EXPECT_EQ(ec::read_asset_meta(tmp.path(), "a"), meta);
}

TEST(EmojiMeta, ReaderAcceptsObjectsWithExtrasAndTheFourStringArray) {
  const ec::EmojiAssetMeta expected{"h", "u", "f", "p"};
  // Key order, white space and unknown keys do not matter, and an unknown key may even appear
  // twice. The array form has no keys, so its position decides the field: hash, source URL, file
  // name, preview.
  const std::string accepted[] = {
      R"({"hash":"h","source_url":"u","file_name":"f","preview_file_name":"p"})",
      " \n{ \"file_name\" : \"f\",\n \"hash\":\"h\", \"source_url\":\"u\", \"preview_file_name\":\"p\" }\n",
      R"({"extra":{"nested":[1,{"hash":2}]},"hash":"h","source_url":"u","file_name":"f","preview_file_name":"p","n":null})",
      R"({"hash":"h","x":1,"x":2,"source_url":"u","file_name":"f","preview_file_name":"p"})",
      R"(["h","u","f","p"])",
  };
  for (const auto& text : accepted) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ec::parse_meta(text), expected);
  }
}

TEST(EmojiMeta, ReaderRefusesEverythingElse) {
  // All four fields are required and must be strings; null does not stand for an empty string. A
  // known key given twice is refused even when both values agree, unlike the repeated unknown key
  // accepted above. Text after the closing brace, a fifth array element and bytes that are not
  // UTF-8 are refused too.
  const std::string refused[] = {
      R"({"hash":"h","source_url":"u","file_name":"f"})",
      R"({"hash":"h","hash":"h","source_url":"u","file_name":"f","preview_file_name":"p"})",
      R"({"hash":null,"source_url":"u","file_name":"f","preview_file_name":"p"})",
      R"({"hash":1,"source_url":"u","file_name":"f","preview_file_name":"p"})",
      R"({"hash":["h"],"source_url":"u","file_name":"f","preview_file_name":"p"})",
      R"({"hash":"h","source_url":"u","file_name":"f","preview_file_name":"p"}{})",
      R"({"hash":"h","source_url":"u","file_name":"f","preview_file_name":"p"} x)",
      R"(["h","u","f"])",
      R"(["h","u","f","p","q"])",
      R"(["h","u","f",4])",
      R"("h")",
      "",
      "   ",
      "{\"hash\":\"\xFF\",\"source_url\":\"u\",\"file_name\":\"f\",\"preview_file_name\":\"p\"}",
      "{\"hash\":\"h\",\"source_url\":\"u\",\"file_name\":\"f\",\"preview_file_name\":\"p\"",
  };
  for (const auto& text : refused) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ec::parse_meta(text), std::nullopt);
  }
}

TEST(EmojiMeta, MissingFilesAndDirectoriesReadAsNothing) {
  TempDir tmp;
  EXPECT_EQ(ec::read_asset_meta(tmp.path() / "missing", "a"), std::nullopt);
  EXPECT_EQ(ec::read_asset_meta(tmp.path(), "a"), std::nullopt);
  // A directory under the metadata file's name exists but cannot be read as a file, and still
  // gives nothing instead of an error.
  fs::create_directories(tmp.path() / "b.meta.json");
  EXPECT_EQ(ec::read_asset_meta(tmp.path(), "b"), std::nullopt);
}

TEST(EmojiMeta, SerializingTextThatIsNotUtf8Fails) {
  // JSON text must be UTF-8, and the byte FF never occurs in it. The failure has to come back as a
  // result, not as an exception.
  auto text = ec::serialize_meta({"\xFF", "u", "f", ""});
  ASSERT_FALSE(text.ok());
  // A match at position 0 means the message starts with this prefix; the text after it is left
  // open.
  EXPECT_EQ(text.error().rfind("serialize emoji cache meta failed: ", 0), 0u);
}

TEST(EmojiMeta, AssetWriteStopsAtTheFirstFailure) {
  TempDir tmp;
  const fs::path pack = tmp.path() / "p";
  // The asset file's name is taken by a directory: no meta file is written.
  fs::create_directories(pack / "a.png");
  auto failed = ec::write_asset_and_meta(pack / "a.png", "bytes", pack, "a", {"", "u", "a.png", ""});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().rfind("write emoji asset cache file failed: ", 0), 0u) << failed.error();
  EXPECT_FALSE(fs::exists(pack / "a.meta.json"));

  // The meta file's name is taken: the asset file stays, the answer is the meta error.
  fs::create_directories(pack / "b.meta.json");
  // Because the asset is written first, a failure here leaves b.png without metadata; nothing
  // rolls it back.
  auto meta_failed = ec::write_asset_and_meta(pack / "b.png", "bytes", pack, "b", {"", "u", "b.png", ""});
  ASSERT_FALSE(meta_failed.ok());
  EXPECT_EQ(meta_failed.error().rfind("write emoji cache meta failed: ", 0), 0u) << meta_failed.error();
  EXPECT_EQ(read_file(pack / "b.png"), "bytes");

  // The directory "new" does not exist yet, so this call has to create it.
  ASSERT_TRUE(ec::write_asset_and_meta(tmp.path() / "new" / "c.gif", "GIF", tmp.path() / "new", "c",
                                       {"", "u", "c.gif", ""})
                  .ok());
  EXPECT_EQ(read_file(tmp.path() / "new" / "c.gif"), "GIF");
}

}  // namespace

namespace {

TEST(EmojiFiles, AFailedReplacementLeavesTheOldFileAndNoTemporaryFile) {
  TempDir tmp;
  const fs::path dir = tmp.path();
  write_file(dir / "a.png", "old");
  ASSERT_TRUE(ec::write_file_replacing(dir / "a.png", "new").ok());
  EXPECT_EQ(read_file(dir / "a.png"), "new");

  // The rename over a non-empty directory fails: the directory stays and nothing else is left.
  write_file(dir / "taken" / "inner", "x");
  auto failed = ec::write_file_replacing(dir / "taken", "bytes");
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(read_file(dir / "taken" / "inner"), "x");
  // Listing the names, not just counting them, shows that both the successful and the failed
  // replacement cleaned up after themselves.
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"a.png", "taken"}));

  // Unlike write_asset_and_meta, this function does not create a missing parent directory.
  EXPECT_FALSE(ec::write_file_replacing(dir / "missing" / "a.png", "x").ok());
}

}  // namespace
