// Benchmark: metadata extraction from a 200 KiB page (the most a link preview reads), median of
// repeated runs. Prints "BENCH preview_meta_parse_us <median> us".

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "link_preview/fetcher.hpp"

int main() {
  using namespace orvane::link_preview;
  // Ordinary markup with near misses for every pattern; the wanted tags sit at the very end, so
  // each search crosses the whole page.
  std::string page = "<!doctype html><html><head><title>";
  page += std::string(250, 'T');  // too long for the title pattern
  page += "</title>\n";
  const std::string block =
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<link rel=\"stylesheet\" href=\"/static/app.css\">\n"
      "<div class=\"row\"><a href=\"/item/1\">\xE5\x95\x86\xE5\x93\x81 item</a><span>price &amp; more</span></div>\n";
  while (page.size() < kPageBytes - 400) page += block;
  page += "<meta property=\"og:title\" content=\"End title\"><meta content=\"End description\" name=\"description\">"
          "<link rel=\"icon\" href=\"favicon.png\">";
  page.resize(kPageBytes, ' ');

  const auto url = Url::parse("https://www.example.com/articles/1");
  std::vector<double> runs;
  std::size_t sink = 0;
  for (int i = 0; i < 60; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const UrlPreviewMeta meta = card_from_page(page, *url);
    const auto end = std::chrono::steady_clock::now();
    sink += meta.title.size() + meta.description.size() + meta.icon_url.size();
    if (i >= 5) runs.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  std::sort(runs.begin(), runs.end());
  if (sink == 0) return 1;
  std::printf("BENCH preview_meta_parse_us %.0f us\n", runs[runs.size() / 2]);
  return 0;
}
