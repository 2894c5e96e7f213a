// Benchmark of sticker previews: `BENCH sticker_decode_peak_mib <v> MiB`, the peak resident memory
// above idle while previews are made for 50 stickers of ordinary sizes (PNG, JPEG, animated GIF,
// still and animated WebP, 128 to 512 pixels a side) and the hostile images, four at a time as the
// blocking pool would run them. A program of its own, so nothing else it did raised the peak.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "emoji_cache/preview.hpp"
#include "fixtures.hpp"

namespace ec = orvane::emoji_cache;
namespace t = orvane::test;

namespace {

// A field of /proc/self/status in KiB, or -1.
long status_kib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(in, line)) {
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::stol(line.substr(n + 1));
  }
  return -1;
}

// Starts the peak over from the current resident size.
bool reset_peak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace

int main() {
  std::vector<std::string> stickers;
  const int sides[] = {128, 256, 384, 512};
  for (int i = 0; stickers.size() < 50; ++i) {
    const int side = sides[i % 4];
    switch (i % 5) {
      case 0: stickers.push_back(t::png_rgba(t::gradient(side, side, true))); break;
      case 1: stickers.push_back(t::jpeg_rgb(side, side)); break;
      case 2: stickers.push_back(t::gif_two_frames(side, side)); break;
      case 3: stickers.push_back(t::webp_still(side, side)); break;
      case 4: stickers.push_back(t::webp_animated(side, side)); break;
    }
  }
  const std::vector<std::string> hostile = {t::jpeg_huffman_overflow(), t::gif_huge_canvas(),
                                            t::png_expanding(16384, 16384), t::png_header_only(100000, 100000)};
  t::TempDir tmp;
  // Every input is made before measuring; the threads exist already too.
  std::vector<const std::string*> work;
  for (const auto& s : stickers) work.push_back(&s);
  for (const auto& h : hostile) work.push_back(&h);

  if (!reset_peak()) {
    std::fprintf(stderr, "sticker decode bench: cannot reset the peak (/proc/self/clear_refs)\n");
    return 1;
  }
  const long idle = status_kib("VmRSS");
  int made = 0;
  std::vector<std::thread> pool;
  std::vector<int> counts(4, 0);
  for (int worker = 0; worker < 4; ++worker) {
    pool.emplace_back([&, worker] {
      for (std::size_t i = static_cast<std::size_t>(worker); i < work.size(); i += 4) {
        const auto result = ec::generate_preview_asset(tmp.path() / "pack", "s" + std::to_string(i), *work[i]);
        if (result.ok() && result->has_value()) ++counts[static_cast<std::size_t>(worker)];
      }
    });
  }
  for (auto& thread : pool) thread.join();
  const long peak = status_kib("VmHWM");
  for (const int c : counts) made += c;
  if (made != static_cast<int>(stickers.size())) {
    std::fprintf(stderr, "sticker decode bench: %d previews for %zu stickers\n", made, stickers.size());
    return 1;
  }
  std::printf("BENCH sticker_decode_peak_mib %.1f MiB\n", static_cast<double>(peak - idle) / 1024.0);
  return 0;
}
