// libFuzzer target: everything the host parses out of other users' content. The first byte picks
// the parser, the rest is its input:
//   0  sticker image bytes -> decode (headers, pixels, budgets) -> PNG encode of what decoded
//   1  a fetched page -> the link card (meta tags, title, icon link, character references)
//   2  a link and a reference -> the URL rules (parse, resolve, the card made from the URL alone)
//   3  a sticker meta record -> parse, and serialize + parse again of what was read
//   4  an address text -> the address policy
// Nothing here touches the network or the disk.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "emoji_cache/image.hpp"
#include "emoji_cache/meta.hpp"
#include "link_preview/fetcher.hpp"
#include "link_preview/metadata.hpp"
#include "link_preview/url.hpp"
#include "net/address_policy.hpp"

namespace {

namespace ec = orvane::emoji_cache;
namespace lp = orvane::link_preview;

void check(bool condition) {
  if (!condition) std::abort();
}

void fuzz_image(std::string_view bytes) {
  // Smaller budgets than the app's keep each run quick; the checks are the same code.
  ec::DecodeLimits limits;
  limits.max_pixels = 512u * 512u;
  limits.max_bytes = 4u * 1024u * 1024u;
  const auto image = ec::decode_image(bytes, limits);
  if (!image) return;
  check(image->width > 0 && image->height > 0 && image->channels >= 1 && image->channels <= 4);
  check(static_cast<std::uint64_t>(image->width) * image->height <= limits.max_pixels);
  check(image->pixels.size() == static_cast<std::size_t>(image->width) * image->height *
                                    static_cast<std::size_t>(image->channels) *
                                    static_cast<std::size_t>(image->bits_per_channel / 8));
  check(ec::encode_png(*image).ok());
}

void fuzz_page(std::string_view bytes) {
  static const auto page_url = lp::Url::parse("https://example.com/a/b?c=d");
  const std::string page = lp::decode_utf8_lossy(bytes);
  const lp::UrlPreviewMeta card = lp::card_from_page(page, *page_url);
  check(!card.href.empty() && !card.title.empty() && !card.description.empty());
  (void)lp::to_json_text(card);
  (void)lp::pick_meta_content(page, lp::decode_utf8_lossy(bytes.substr(0, 16)), bytes.size() % 2 == 0);
}

void fuzz_url(std::string_view bytes) {
  // "link\nreference": the link parsed alone, the reference resolved against it.
  const std::size_t split = bytes.find('\n');
  const std::string_view link = bytes.substr(0, split);
  const std::string_view reference = split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);
  const auto url = lp::Url::parse(link);
  if (!url) return;
  // What the parser writes out parses again to itself.
  const auto again = lp::Url::parse(url->href());
  check(again.has_value() && again->href() == url->href());
  (void)lp::fallback_url_preview_meta(*url);
  if (const auto resolved = lp::Url::parse(reference, *url)) {
    (void)lp::icon_media_type(resolved->href());
  }
}

void fuzz_meta(std::string_view bytes) {
  const auto meta = ec::parse_meta(bytes);
  if (!meta) return;
  const auto text = ec::serialize_meta(*meta);
  if (!text) return;
  const auto back = ec::parse_meta(*text);
  check(back.has_value() && *back == *meta);
}

void fuzz_address(std::string_view bytes) {
  const auto cls = orvane::net::classify_address(bytes);
  check(!orvane::net::address_class_name(cls).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 5) {
    case 0: fuzz_image(input); break;
    case 1: fuzz_page(input); break;
    case 2: fuzz_url(input); break;
    case 3: fuzz_meta(input); break;
    case 4: fuzz_address(input); break;
  }
  return 0;
}
