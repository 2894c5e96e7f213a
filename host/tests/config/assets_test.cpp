/*
 * Tests the asset table and the lookup of request paths against a fixture directory on disk. The
 * files under ORVANE_FIXTURE_DIST are the reference: keys, sizes, contents and script hashes are
 * worked out from them and compared with what the table built from generated data returns. One
 * test reads the binary's own table instead. The path test also captures the log, because a
 * fallback to the index page has to be reported there.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "config/assets.hpp"
#include "test_support.hpp"

namespace orvane::config {
namespace generated {
// extern is needed here: a const object at namespace scope would otherwise be local to this file
// and could not refer to the generated one.
extern const AssetTableData fixture_asset_table;
}
namespace {

namespace fs = std::filesystem;

// Built on first use and then shared by the tests, which only read it.
const AssetTable& fixture() {
  static const AssetTable table(generated::fixture_asset_table);
  return table;
}

using test_support::read_file;

// Collects the text of every log record.
class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<std::string> lines;

 protected:
  // The payload is the bare message without time or level, so tests can compare whole lines. It is
  // copied because the record only refers to the text while it is being logged.
  void sink_it_(const spdlog::details::log_msg& msg) override { lines.emplace_back(msg.payload.data(), msg.payload.size()); }
  void flush_() override {}
};

// logged_path is null exactly in the rows that expect no fallback and therefore no log line.
struct ServeCase {
  const char* request;
  const char* key;  // the stored file that answers
  bool fallback;
  const char* logged_path;  // the path named in the fallback line
};

TEST(AssetServing, ResolvesRequestPathsAsTheSchemeDoes) {
  // One leading and one trailing slash are dropped, so "/assets/app-T3st.js/" is found, while "//"
  // at its end leaves "assets/app-T3st.js/" and falls back. A path without a match is tried with
  // .html and then as a directory: "/about" and "/docs" show both. Broken escapes such as %zz stay
  // as they are, and a decoded line break is logged as \x0a, which keeps the record on one line.
  const ServeCase cases[] = {
      {"/index.html", "/index.html", false, nullptr},
      {"/", "/index.html", false, nullptr},
      {"", "/index.html", false, nullptr},
      {"/?settingsPopup=1", "/index.html", false, nullptr},
      {"/index.html#top", "/index.html", false, nullptr},
      {"/assets/app-T3st.js", "/assets/app-T3st.js", false, nullptr},
      {"/assets/app-T3st.js/", "/assets/app-T3st.js", false, nullptr},
      {"/assets/app-T3st.js?v=2", "/assets/app-T3st.js", false, nullptr},
      {"/assets%2Fapp-T3st.js", "/assets/app-T3st.js", false, nullptr},
      {"/with%20space.txt", "/with space.txt", false, nullptr},
      {"/about", "/about.html", false, nullptr},
      {"/docs", "/docs/index.html", false, nullptr},
      {"/docs/", "/docs/index.html", false, nullptr},
      {"/Index.html", "/index.html", true, "Index.html"},
      {"/assets/APP-T3ST.JS", "/index.html", true, "assets/APP-T3ST.JS"},
      {"/../index.html", "/index.html", true, "../index.html"},
      {"//index.html", "/index.html", true, "/index.html"},
      {"/assets/app-T3st.js//", "/index.html", true, "assets/app-T3st.js/"},
      {"/orders/42", "/index.html", true, "orders/42"},
      {"/%zz%4", "/index.html", true, "%zz%4"},
      {"/a%0Ab", "/index.html", true, "a\\x0ab"},
      {"/%00", "/index.html", true, "\\x00"},
  };
  auto sink = std::make_shared<CaptureSink>();
  // The default logger is global to the process, so the previous one is kept and put back after
  // the loop.
  auto previous = spdlog::default_logger();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("orvane", sink));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    // Cleared for each case, so the count below covers this request alone.
    sink->lines.clear();
    auto served = resolve_asset(fixture(), c.request);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->key, c.key);
    EXPECT_EQ(served->fallback, c.fallback);
    // The leading slash has to go: joining a path with an absolute one would discard the fixture
    // directory.
    EXPECT_EQ(served->bytes, read_file(fs::path(ORVANE_FIXTURE_DIST) / std::string(c.key).substr(1)));
    if (c.logged_path != nullptr) {
      ASSERT_EQ(sink->lines.size(), 1U);
      EXPECT_EQ(sink->lines[0], std::string("Asset `") + c.logged_path + "` not found; fallback to index.html");
    } else {
      EXPECT_TRUE(sink->lines.empty());
    }
  }
  spdlog::set_default_logger(previous);
}

// The WOFF2 row shows that the extension's case does not matter, and an unknown extension gets the
// general binary type.
TEST(AssetServing, ContentTypeByExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html"},          {"/assets/app-T3st.js", "text/javascript"},
      {"/assets/asset-B2.css", "text/css"},  {"/vendor/player/decoder.wasm", "application/wasm"},
      {"/with space.txt", "text/plain"},     {"/fonts/a.WOFF2", "font/woff2"},
      {"/audio/msg_sound_2.mp3", "audio/mpeg"}, {"/lottie/loader.json", "application/json"},
      {"/provider_covers/neon.svg", "image/svg+xml"}, {"/x.unknown", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(mime_type_for(path), type);
  }
  // A fallback carries the type of the page that is served, not one derived from the requested
  // path.
  EXPECT_EQ(resolve_asset(fixture(), "/nowhere")->mime_type, "text/html");
}

// Compares in both directions: each stored entry is checked against its file, and the two key sets
// must be equal, so neither a missing nor a surplus entry passes.
TEST(AssetTable, HoldsEveryFileUnderItsExactKey) {
  std::set<std::string> expected;
  const fs::path root(ORVANE_FIXTURE_DIST);
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // generic_string writes forward slashes, the form the keys have.
    if (e.is_regular_file()) expected.insert("/" + fs::relative(e.path(), root).generic_string());
  }
  std::set<std::string> stored;
  for (const auto& entry : fixture().entries()) {
    stored.emplace(entry.key);
    SCOPED_TRACE(std::string(entry.key));
    const auto found = fixture().entry(entry.key);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->key, entry.key);
    const std::string plain = read_file(root / std::string(entry.key).substr(1));
    EXPECT_EQ(entry.size, plain.size());
    EXPECT_EQ(fixture().get(entry.key), plain);
  }
  EXPECT_EQ(stored, expected);
  // Lookup in the table itself is exact. Names that resolve_asset would still answer, such as "/",
  // are absent here.
  for (const char* absent : {"", "/", "index.html", "/index.htm", "/index.html ", "/INDEX.HTML", "/assets"}) {
    SCOPED_TRACE(absent);
    EXPECT_FALSE(fixture().entry(absent).has_value());
    EXPECT_FALSE(fixture().get(absent).has_value());
  }
}

// Yields the base64 form used in script hashes. A SHA-256 digest has 32 bytes, so the text has 4 *
// ((32 + 2) / 3) = 44 characters.
std::string sha256_base64(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), digest, &len, EVP_sha256(), nullptr);
  std::string out(4 * ((len + 2) / 3), '\0');
  // EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator.
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), digest, static_cast<int>(len));
  return out;
}

TEST(AssetTable, ScriptHashesMatchTheScriptFiles) {
  std::set<std::string> expected;
  for (const char* script : {"assets/app-T3st.js", "assets/chunk-A1.js", "vendor/player/decoder.js"}) {
    expected.insert("'sha256-" + sha256_base64(read_file(fs::path(ORVANE_FIXTURE_DIST) / script)) + "'");
  }
  std::set<std::string> hashes;
  for (auto h : fixture().script_hashes()) {
    // 8 characters for the opening quote and "sha256-", 44 for the digest and 1 for the closing
    // quote make 53.
    EXPECT_EQ(h.size(), 53U);
    hashes.emplace(h);
  }
  EXPECT_EQ(hashes, expected);
}

// Covers three kinds of damage: bytes that were never compressed, a stream cut in half, and a
// complete stream with one byte too many.
TEST(AssetTable, MalformedCompressedBytesReadAsAbsent) {
  EXPECT_FALSE(brotli_decompress("not brotli at all").has_value());
  const auto good = fixture().entry("/index.html");
  ASSERT_TRUE(good.has_value());
  EXPECT_FALSE(brotli_decompress(good->compressed.substr(0, good->compressed.size() / 2)).has_value());
  EXPECT_FALSE(brotli_decompress(std::string(good->compressed) + "x").has_value());
}

TEST(EmbeddedInterface, ServesTheWebBuildsPage) {
  // The binary's own table comes from the web build; its page is always there.
  auto page = resolve_asset("/");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->key, "/index.html");
  EXPECT_NE(page->bytes.find("<div id=\"app\">"), std::string::npos);
}

}  // namespace
}  // namespace orvane::config

namespace orvane::config {
namespace {

TEST(AssetTable, InlineScriptHashesCoverThePagesInlineScriptsOnly) {
  // about.html holds one inline script beside one loaded from a file.
  std::vector<std::string> hashes;
  for (auto h : fixture().inline_script_hashes()) hashes.emplace_back(h);
  // Comparing the whole list also proves that the script loaded from a file adds no entry.
  EXPECT_EQ(hashes, std::vector<std::string>{"'sha256-" + sha256_base64("document.title = \"about\"") + "'"});
}

}  // namespace
}  // namespace orvane::config
