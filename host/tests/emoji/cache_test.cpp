/*
 * Runs the emoji cache over real HTTP on the loopback interface and real files in a temporary
 * directory. Some tests hand the cache a request built by the fixture, others send JSON through a
 * command table registered on the same cache, so both ways see the same files. Results are judged
 * by the answer, the files under the cache root, the captured log lines and the requests the
 * server counted per path. Routes are registered before the server starts, and the hit and miss
 * counters outlive a test, so they are compared with a value read just before.
 */
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <thread>

#include <nlohmann/json.hpp>

#include "emoji_cache/commands.hpp"
#include "emoji_cache/emoji_cache.hpp"
#include "emoji_cache/naming.hpp"
#include "fixtures.hpp"
#include "loopback_server.hpp"

namespace ec = orvane::emoji_cache;
namespace fs = std::filesystem;
namespace t = orvane::test;
using nlohmann::json;

namespace {

// A loopback server with a request counter per path, a sink that keeps the log lines, and a cache
// in a temporary directory.
class EmojiCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ring keeps the newest 256 lines. A test that logs more than that loses the early lines
    // it may want to search for.
    m_sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256);
    // The default logger is global to the process, so the old one is kept for TearDown to put
    // back.
    m_previous = spdlog::default_logger();
    auto logger = std::make_shared<spdlog::logger>("emoji-test", m_sink);
    logger->set_level(spdlog::level::info);
    // Only the message text is formatted, without time or level, so the tests can search for it
    // literally.
    logger->set_pattern("%v");
    spdlog::set_default_logger(logger);

    png = t::png_rgba(t::gradient(8, 8, true));
    // The route matches the path without its query, so `?v=2` and `?v=3` both arrive here and
    // share one counter.
    serve("/s/Smile.PNG", [this](httplib::Response& res) { res.set_content(png, "image/png"); });
    serve("/s/anim", [](httplib::Response& res) { res.set_content(t::gif_two_frames(6, 4), "image/gif"); });
    serve("/s/webp", [](httplib::Response& res) { res.set_content(t::webp_still(5, 5), "image/webp"); });
    serve("/s/bomb", [](httplib::Response& res) { res.set_content(t::gif_huge_canvas(), "image/gif"); });
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    serve("/s/vector.svg", [svg](httplib::Response& res) { res.set_content(svg, "image/svg+xml"); });
    // The same bytes under a path without an extension: the file type can then come only from the
    // Content-Type.
    serve("/s/vector", [svg](httplib::Response& res) { res.set_content(svg, "image/svg+xml"); });
    serve("/s/page", [](httplib::Response& res) {
      res.set_content("<html>not a sticker</html>", "text/html; charset=utf-8");
    });
    serve("/s/slow", [this](httplib::Response& res) {
      // The delay keeps the first download open long enough for the other threads of the
      // concurrency test to arrive during it.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      res.set_content(png, "image/png");
    });
    serve("/s/huge", [](httplib::Response& res) {
      // One byte above the default download limit, the smallest body that has to be refused.
      res.set_content(std::string(ec::EmojiCacheOptions{}.max_download_bytes + 1, 'x'), "image/png");
    });
    // The target is built when a request comes in, by which time the server is running.
    serve("/s/moved", [this](httplib::Response& res) { res.set_redirect(server.url("/s/Smile.PNG?v=2")); });
    server.start();
    cache = std::make_unique<ec::EmojiCache>(ec::AppDirs{tmp.path() / "cache", tmp.path() / "data"});
  }

  // The cache goes before the server it downloads from, and the logger is put back last, so lines
  // logged on the way down still reach the sink.
  void TearDown() override {
    cache.reset();
    server.stop();
    spdlog::set_default_logger(m_previous);
  }

  std::vector<std::string> log_lines() const { return m_sink->last_formatted(); }
  // Searches everything the ring still holds, so a line logged earlier in the same test also
  // matches. Needles should carry an id or a count that sets them apart.
  bool logged(std::string_view needle) const {
    for (const auto& line : log_lines()) {
      if (line.find(needle) != std::string::npos) return true;
    }
    return false;
  }
  fs::path root() const { return tmp.path() / "cache" / "emoji"; }

  // Routes a path; each request is counted before it is answered.
  void serve(const std::string& path, std::function<void(httplib::Response&)> answer) {
    // `path` and `answer` are captured by copy, because the handler runs long after serve() has
    // returned.
    server.routes().Get(path, [this, path, answer](const httplib::Request&, httplib::Response& res) {
      {
        // Handlers run on the server's threads. The lock ends before the answer is made, so a slow
        // route does not hold up the counting of others.
        std::lock_guard lock(m_count_mutex);
        ++m_requests[path];
      }
      answer(res);
    });
  }
  int request_count(const std::string& path) {
    std::lock_guard lock(m_count_mutex);
    // A path that was never requested gives 0, because operator[] inserts a zero; that insertion
    // is also why the method is not const.
    return m_requests[path];
  }

  ec::CacheAssetRequest request(std::string pack, std::string asset, std::string path,
                                std::optional<std::string> hash = std::nullopt) {
    ec::CacheAssetRequest r;
    r.pack_id = std::move(pack);
    r.asset_id = std::move(asset);
    r.remote_url = server.url(path);
    r.hash = std::move(hash);
    return r;
  }

  t::TempDir tmp;
  // The counter and its mutex are declared after the server and so are destroyed before it, while
  // its handlers use them. The server therefore has to be stopped in TearDown and not left to its
  // destructor.
  t::LoopbackServer server;
  std::unique_ptr<ec::EmojiCache> cache;
  std::string png;

 private:
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> m_sink;
  std::shared_ptr<spdlog::logger> m_previous;
  std::mutex m_count_mutex;
  std::map<std::string, int> m_requests;
};

// Runs a command through the table as the bridge does (tasks run inline here).
orvane::Answer run(const orvane::CommandTable& table, const std::string& name, json args) {
  // The answer is filled in by the callback. Since jobs run inline, it is there when dispatch
  // returns; a runner that only queued the job would leave this empty and the dereference below
  // invalid.
  std::optional<orvane::Answer> answer;
  table.dispatch(
      name, std::move(args), "main", [&](orvane::Answer a) { answer.emplace(std::move(a)); },
      [](std::function<void()> job) { job(); });
  return std::move(*answer);
}

TEST_F(EmojiCacheTest, CacheEmojiAssetDownloadsWritesAndAnswersBothPaths) {
  orvane::CommandTable table;
  orvane::register_emoji_commands(table, *cache);
  // The blanks around the URL must be trimmed before use: the record further down holds the bare
  // URL, and the repeated call has to match it.
  const std::string url = "  " + server.url("/s/Smile.PNG?v=2") + "\n";
  auto answer = run(table, "cache_emoji_asset",
                    {{"userId", "u1"}, {"packId", " My Pack/1 "}, {"assetId", "42"}, {"remoteUrl", url}});
  ASSERT_TRUE(answer.ok()) << answer.error();
  // The outer blanks of the pack id are dropped, and the inner space and slash each become an
  // underscore.
  const fs::path pack = root() / "My_Pack_1";
  EXPECT_EQ(*answer, (json{{"filePath", (pack / "42.png").string()}, {"previewFilePath", (pack / "42.preview.png").string()}}));
  EXPECT_EQ(t::read_file(pack / "42.png"), png);
  // The source is 8 pixels wide and so is its preview: a small image is not scaled up.
  EXPECT_EQ(t::read_png_rgba(t::read_file(pack / "42.preview.png")).width, 8u);
  // Compared byte for byte, which fixes the key order, the absence of spaces and the empty string
  // that stands for a hash not given.
  EXPECT_EQ(t::read_file(pack / "42.meta.json"),
            R"({"hash":"","source_url":")" + server.url("/s/Smile.PNG?v=2") +
                R"(","file_name":"42.png","preview_file_name":"42.preview.png"})");
  EXPECT_EQ(request_count("/s/Smile.PNG"), 1);
  // The log carries the pack id as it was passed, blanks included, hence the two spaces before
  // `bytes=`.
  EXPECT_TRUE(logged("[emoji-cache][download] assetId=42 packId= My Pack/1  bytes=" + std::to_string(png.size())));
  EXPECT_TRUE(logged("[emoji-cache][write] assetId=42 packId= My Pack/1  writeElapsed="));

  // The repeat is answered from disk: no request, a cache-hit line.
  const auto hits_before = ec::EMOJI_CACHE_HIT_COUNT.load();
  auto again = run(table, "cache_emoji_asset",
                   {{"userId", "u1"}, {"packId", " My Pack/1 "}, {"assetId", "42"}, {"remoteUrl", url}});
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, *answer);
  EXPECT_EQ(request_count("/s/Smile.PNG"), 1);
  EXPECT_EQ(ec::EMOJI_CACHE_HIT_COUNT.load(), hits_before + 1);
  EXPECT_TRUE(logged("[emoji-cache][cache-hit] assetId=42 packId= My Pack/1  elapsed="));
  EXPECT_TRUE(logged("totalHits=" + std::to_string(hits_before + 1) + " path=" + (pack / "42.png").string()));
}

TEST_F(EmojiCacheTest, ArgumentsAreReadInOrderBeforeAnythingHappens) {
  orvane::CommandTable table;
  orvane::register_emoji_commands(table, *cache);
  auto missing = run(table, "cache_emoji_asset", {{"assetId", "1"}, {"remoteUrl", "http://x/"}});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(),
            "invalid args `userId` for command `cache_emoji_asset`: command cache_emoji_asset missing required key userId");
  // `packId` may be left out, as the next call shows, but a value of the wrong type is refused and
  // not treated as absent.
  auto wrong = run(table, "cache_emoji_asset", {{"userId", "u"}, {"packId", 5}, {"assetId", "1"}, {"remoteUrl", "u"}});
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().rfind("invalid args `packId` for command `cache_emoji_asset`: ", 0), 0u);

  // A blank URL is a valid string, so it passes the reading of arguments. It is refused once
  // trimmed, before the root directory is made.
  auto blank = run(table, "cache_emoji_asset", {{"userId", "u"}, {"assetId", "1"}, {"remoteUrl", " \t "}});
  ASSERT_FALSE(blank.ok());
  EXPECT_EQ(blank.error(), "remote_url is required");
  EXPECT_FALSE(fs::exists(root()));  // nothing touched
}

// A hash in the call decides alone when the record has one too: {"h", "u"} asked with "h2" misses
// although the URL is the same. Without a hash in the call, the URLs are compared. A record that
// is blank on the side being compared counts as a hit, so files with incomplete records are not
// downloaded again.
TEST_F(EmojiCacheTest, HitPredicate) {
  struct Case {
    const char* name;
    ec::EmojiAssetMeta meta;
    std::string hash;
    std::string url;
    bool hit;
  };
  // The fields of a record are, in order, hash, source URL, file name and preview file name; the
  // predicate needs only the first two here.
  const Case cases[] = {
      {"no meta record", {}, "h", "u", true},
      {"same hash, other url", {"h", "old", "", ""}, "h", "new", true},
      {"other hash", {"h", "u", "", ""}, "h2", "u", false},
      {"recorded hash empty, call with hash", {"", "u", "", ""}, "h2", "other", true},
      {"no hash, same url", {"h", "u", "", ""}, "", "u", true},
      {"no hash, other url", {"h", "u", "", ""}, "", "u2", false},
      {"no hash, blank recorded url", {"h", "  ", "", ""}, "", "u2", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ec::is_cache_hit(c.meta, c.hash, c.url), c.hit);
  }
}

TEST_F(EmojiCacheTest, ANewHashReplacesTheFilesAndAnotherFormatLeavesOnlyTheNewOne) {
  ASSERT_TRUE(cache->cache_asset(request("p", "7", "/s/Smile.PNG?v=2", "h1")).ok());
  ASSERT_TRUE(cache->cache_asset(request("p", "7", "/s/Smile.PNG?v=3", "h1")).ok());  // same hash: a hit
  EXPECT_EQ(request_count("/s/Smile.PNG"), 1);

  // The hash differs from the recorded "h1", so this is a miss, and the new file has another
  // extension.
  auto replaced = cache->cache_asset(request("p", "7", "/s/webp", "h2"));
  ASSERT_TRUE(replaced.ok()) << replaced.error();
  EXPECT_EQ(replaced->file_path, root() / "p" / "7.webp");
  // Comparing the whole directory shows that `7.png` is gone. Writing `7.webp` could not have
  // overwritten it, so the old file has to be removed explicitly. The preview is a PNG whatever
  // the source format.
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(root() / "p")) files.insert(e.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"7.webp", "7.preview.png", "7.meta.json"}));
  EXPECT_NE(t::read_file(root() / "p" / "7.meta.json").find(R"("hash":"h2")"), std::string::npos);
}

TEST_F(EmojiCacheTest, FailedDownloadsAnswerTheirTextAndLeaveNoStaleCopy) {
  ASSERT_TRUE(cache->cache_asset(request("p", "9", "/s/Smile.PNG", "old")).ok());
  // The new hash turns the stored copy into a miss, which forces the removal and then the failing
  // download.
  auto missing = cache->cache_asset(request("p", "9", "/s/nothing-here.png", "new"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "download emoji asset failed with status 404 Not Found");
  EXPECT_TRUE(fs::is_empty(root() / "p"));  // the stale copy went before the download

  auto huge = cache->cache_asset(request("p", "10", "/s/huge"));
  ASSERT_FALSE(huge.ok());
  EXPECT_EQ(huge.error().rfind("download emoji asset failed: ", 0), 0u) << huge.error();
  EXPECT_FALSE(fs::exists(root() / "p" / "10.png"));

  // The pack id is left unset. A scheme other than HTTP fails with the same prefix as a failed
  // transfer.
  ec::CacheAssetRequest file_url;
  file_url.asset_id = "11";
  file_url.remote_url = "file:///etc/passwd";
  auto refused_scheme = cache->cache_asset(file_url);
  ASSERT_FALSE(refused_scheme.ok());
  EXPECT_EQ(refused_scheme.error().rfind("download emoji asset failed: ", 0), 0u) << refused_scheme.error();

  ec::EmojiCacheOptions strict;
  // The server listens on loopback, so the URL that works with the default options has to be
  // refused here, before a file is written.
  strict.allow_loopback = false;
  ec::EmojiCache refusing(ec::AppDirs{tmp.path() / "cache", tmp.path() / "data"}, strict);
  auto refused = refusing.cache_asset(request("p", "12", "/s/Smile.PNG"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().rfind("download emoji asset failed: ", 0), 0u) << refused.error();
  EXPECT_FALSE(fs::exists(root() / "p" / "12.png"));
}

TEST_F(EmojiCacheTest, FilesThatAreNoImageAreStoredWithoutPreview) {
  auto svg = cache->cache_asset(request("p", "v", "/s/vector"));
  ASSERT_TRUE(svg.ok()) << svg.error();
  EXPECT_EQ(svg->file_path, root() / "p" / "v.svg");  // from the Content-Type
  EXPECT_EQ(svg->preview_file_path, std::nullopt);
  // A missing preview has three forms: nullopt in the result, null in the JSON answer and an empty
  // string in the record on disk.
  EXPECT_EQ(ec::to_json(*svg)["previewFilePath"], nullptr);
  EXPECT_NE(t::read_file(root() / "p" / "v.meta.json").find(R"("preview_file_name":"")"), std::string::npos);

  // An image refused by the decoder's budget is still downloaded and kept; it only has no preview.
  auto bomb = cache->cache_asset(request("p", "b", "/s/bomb"));
  ASSERT_TRUE(bomb.ok()) << bomb.error();
  EXPECT_EQ(bomb->file_path, root() / "p" / "b.gif");
  EXPECT_EQ(t::read_file(bomb->file_path), t::gif_huge_canvas());
  EXPECT_EQ(bomb->preview_file_path, std::nullopt);

  // A body of a type that is no image is not an error; it is stored under the fallback extension
  // `.img`.
  auto page = cache->cache_asset(request("p", "h", "/s/page"));
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(page->file_path, root() / "p" / "h.img");
  EXPECT_EQ(page->preview_file_path, std::nullopt);

  auto redirected = cache->cache_asset(request("p", "r", "/s/moved"));
  ASSERT_TRUE(redirected.ok()) << redirected.error();
  EXPECT_EQ(redirected->file_path, root() / "p" / "r.png");  // from the Content-Type, not the final URL
}

// Four calls for one asset overlap. One downloads, and the others must wait for it and then be
// answered from its files, which gives four successes from one request.
TEST_F(EmojiCacheTest, ConcurrentCallsForOneAssetDownloadOnce) {
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      // Successes are counted and checked after the joins, because an ASSERT inside the lambda
      // would only return from the lambda.
      if (cache->cache_asset(request("p", "same", "/s/slow")).ok()) ++ok;
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(ok.load(), 4);
  EXPECT_EQ(request_count("/s/slow"), 1);
}

TEST_F(EmojiCacheTest, BadIdsStayInsideTheirPackDirectory) {
  // Separators, parent references, control bytes, a name longer than the 255 bytes common file
  // systems allow, non-ASCII UTF-8 and an absolute path. Each serves as pack id and as asset id.
  const std::string ids[] = {"/", "..", "../../escape", "a/../../b", "\x01\x02\x1b", std::string(400, 'L'),
                             "\xE8\xA1\xA8\xE6\x83\x85", "/etc/passwd"};
  for (const auto& id : ids) {
    SCOPED_TRACE(id.substr(0, 30));
    auto asset = cache->cache_asset(request(id, id, "/s/Smile.PNG"));
    ASSERT_TRUE(asset.ok()) << asset.error();
    const fs::path file = asset->file_path;
    // The file must lie exactly two levels down, as root/pack/file.
    EXPECT_EQ(file.parent_path().parent_path(), root());
    // The canonical form resolves `..` and symbolic links. The slash added to the root keeps a
    // sibling such as `emoji2` from passing as a prefix match.
    EXPECT_EQ(fs::weakly_canonical(file).string().rfind(fs::weakly_canonical(root()).string() + "/", 0), 0u);
    EXPECT_TRUE(fs::is_regular_file(file));
  }
  // Nothing may have appeared beside the cache directory either.
  for (const auto& e : fs::directory_iterator(tmp.path())) EXPECT_EQ(e.path().filename(), "cache");
}

TEST_F(EmojiCacheTest, ResolveFindsAssetsInOtherPacksAndCountsMisses) {
  ASSERT_TRUE(cache->cache_asset(request("p2", "5", "/s/anim")).ok());
  fs::remove(root() / "p2" / "5.preview.png");  // a preview is made again on the next lookup

  orvane::CommandTable table;
  orvane::register_emoji_commands(table, *cache);
  // The asset lies in `p2` but is asked for in `p1`, so the lookup has to go on to the other
  // packs.
  auto found = run(table, "resolve_cached_emoji_asset", {{"userId", "u"}, {"packId", "p1"}, {"assetId", "5"}});
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_EQ((*found)["filePath"], (root() / "p2" / "5.gif").string());
  EXPECT_EQ((*found)["previewFilePath"], (root() / "p2" / "5.preview.png").string());
  // The directory of the requested pack is created even though the file was found elsewhere.
  EXPECT_TRUE(fs::is_directory(root() / "p1"));
  EXPECT_TRUE(logged("[emoji-cache][resolve-hit] assetId=5 packId=p1 elapsed="));

  const auto misses = ec::EMOJI_CACHE_MISS_COUNT.load();
  // A miss is a successful answer of null, not an error. The asset id is trimmed, and the log
  // shows it trimmed.
  auto miss = run(table, "resolve_cached_emoji_asset", {{"userId", "u"}, {"assetId", " nope "}});
  ASSERT_TRUE(miss.ok());
  EXPECT_EQ(*miss, nullptr);
  EXPECT_EQ(ec::EMOJI_CACHE_MISS_COUNT.load(), misses + 1);
  EXPECT_TRUE(logged("[emoji-cache][resolve-miss] assetId=nope packId= elapsed="));
  EXPECT_TRUE(logged("totalMisses=" + std::to_string(misses + 1)));

  // An SVG has no preview and that is no failure.
  ASSERT_TRUE(cache->cache_asset(request("p3", "v", "/s/vector.svg")).ok());
  // No pack id is given, yet the asset in `p3` is found.
  auto svg = run(table, "resolve_cached_emoji_asset", {{"userId", "u"}, {"assetId", "v"}});
  ASSERT_TRUE(svg.ok());
  EXPECT_EQ((*svg)["previewFilePath"], nullptr);
}

TEST_F(EmojiCacheTest, StatsAndClearThroughTheCommands) {
  orvane::CommandTable table;
  orvane::register_emoji_commands(table, *cache);
  // Asking for statistics on a cache that does not exist yet creates its root and reports zeros.
  auto empty = run(table, "get_emoji_cache_stats", json::object());
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, (json{{"rootDir", root().string()}, {"totalBytes", 0}, {"assetCount", 0}, {"packCount", 0}}));
  EXPECT_TRUE(fs::is_directory(root()));

  ASSERT_TRUE(cache->cache_asset(request("p1", "a", "/s/Smile.PNG")).ok());
  ASSERT_TRUE(cache->cache_asset(request("p2", "b", "/s/Smile.PNG")).ok());
  // The link points back at the root. A walk that followed it would count files twice or not come
  // to an end.
  fs::create_directory_symlink(root(), root() / "p1" / "cycle");
  auto stats = run(table, "get_emoji_cache_stats", {{"userId", nullptr}});
  ASSERT_TRUE(stats.ok()) << stats.error();
  // Only the two asset files count; their previews and records are left out of the bytes and of
  // the asset count.
  EXPECT_EQ((*stats)["totalBytes"], 2 * png.size());
  EXPECT_EQ((*stats)["assetCount"], 2);
  EXPECT_EQ((*stats)["packCount"], 2);

  // The second round clears a cache that is already empty, which must succeed with the same
  // answer.
  for (int i = 0; i < 2; ++i) {
    auto cleared = run(table, "clear_emoji_cache", {{"userId", "u"}});
    ASSERT_TRUE(cleared.ok()) << cleared.error();
    EXPECT_EQ(*cleared, (json{{"rootDir", root().string()}, {"totalBytes", 0}, {"assetCount", 0}, {"packCount", 0}}));
  }
  EXPECT_TRUE(fs::is_empty(root()));
  EXPECT_EQ((*run(table, "get_emoji_cache_stats", json::object()))["assetCount"], 0);
  // After a reset the asset downloads again.
  ASSERT_TRUE(cache->cache_asset(request("p1", "a", "/s/Smile.PNG")).ok());
  // Two downloads before the reset and one after it, all on the same path.
  EXPECT_EQ(request_count("/s/Smile.PNG"), 3);
}

TEST_F(EmojiCacheTest, BlockingWorkRunsOnTheGivenRunnerAndItsFailuresAreSpawnErrors) {
  std::atomic<int> jobs{0};
  // The job runs on another thread but is joined before the runner returns, so the counter is
  // settled when cache_asset answers.
  ec::EmojiCache pooled(ec::AppDirs{tmp.path() / "cache", tmp.path() / "data"}, {}, [&](std::function<void()> job) {
    ++jobs;
    std::thread(std::move(job)).join();
  });
  ASSERT_TRUE(pooled.cache_asset(request("p", "a", "/s/Smile.PNG")).ok());
  // The removal job runs even though nothing was stored for this asset.
  EXPECT_EQ(jobs.load(), 3);  // removal, preview, write

  ec::EmojiCache dropping(ec::AppDirs{tmp.path() / "cache", tmp.path() / "data"}, {},
                          [](std::function<void()>) { /* a pool that is shutting down drops the job */ });
  // The runner returns without having run the job. The cache has to notice this and answer an
  // error, not wait for a result that will not come.
  auto cleared = dropping.clear();
  ASSERT_FALSE(cleared.ok());
  EXPECT_EQ(cleared.error().rfind("spawn emoji cache reset failed: ", 0), 0u) << cleared.error();
}

}  // namespace
