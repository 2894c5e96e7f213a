// Benchmarks of the emoji cache: `BENCH emoji_hit_us <median> us` (cache_emoji_asset answering a
// cached asset) and `BENCH emoji_stats_10k_ms <median> ms` (statistics over 10,000 cached files).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <spdlog/spdlog.h>

#include "emoji_cache/emoji_cache.hpp"
#include "emoji_cache/meta.hpp"
#include "fixtures.hpp"

namespace ec = orvane::emoji_cache;
namespace t = orvane::test;
using Clock = std::chrono::steady_clock;

namespace {

template <class F>
double median_of(int runs, F&& body) {
  std::vector<double> samples;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    body();
    samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

}  // namespace

int main() {
  // The app logs at info to its file and standard output; the bench measures with a logger that
  // formats the line but writes it nowhere.
  auto logger = std::make_shared<spdlog::logger>("bench");
  logger->set_level(spdlog::level::info);
  spdlog::set_default_logger(logger);

  t::TempDir tmp;
  ec::EmojiCache cache(ec::AppDirs{tmp.path() / "cache", tmp.path() / "data"});

  // A cached sticker in a pack of 200, as written by a download.
  const auto pack = *ec::pack_dir(cache.dirs(), "bench-pack");
  const std::string png = t::png_rgba(t::gradient(128, 128, true));
  for (int i = 0; i < 200; ++i) {
    const std::string id = std::to_string(i);
    t::write_file(pack / (id + ".png"), png);
    t::write_file(pack / (id + ".preview.png"), png);
    (void)ec::write_asset_meta(pack, id, {"h" + id, "http://127.0.0.1:9/s/" + id + ".png", id + ".png", id + ".preview.png"});
  }
  ec::CacheAssetRequest hit;
  hit.pack_id = "bench-pack";
  hit.asset_id = "150";
  hit.remote_url = "http://127.0.0.1:9/s/150.png";
  hit.hash = "h150";
  if (!cache.cache_asset(hit).ok()) {
    std::fprintf(stderr, "emoji bench: the cached asset was not a hit\n");
    return 1;
  }
  const double hit_us = median_of(501, [&] { (void)cache.cache_asset(hit); });
  std::printf("BENCH emoji_hit_us %.1f us\n", hit_us);

  // 10,000 asset files over 50 packs, each with its preview and meta record beside it.
  const auto root = *ec::emoji_cache_root(cache.dirs());
  for (int p = 0; p < 50; ++p) {
    const auto dir = root / ("pack" + std::to_string(p));
    for (int i = 0; i < 200; ++i) {
      const std::string id = std::to_string(i);
      t::write_file(dir / (id + ".webp"), "RIFF----WEBP");
      t::write_file(dir / (id + ".preview.png"), "p");
      t::write_file(dir / (id + ".meta.json"), "{}");
    }
  }
  std::uint64_t counted = 0;
  const double stats_us = median_of(11, [&] { counted = cache.stats()->asset_count; });
  if (counted != 10000 + 200) {
    std::fprintf(stderr, "emoji bench: counted %llu files\n", static_cast<unsigned long long>(counted));
    return 1;
  }
  std::printf("BENCH emoji_stats_10k_ms %.2f ms\n", stats_us / 1000.0);
  return 0;
}
