/*
 * Turns a link into a preview card by fetching its page, reading titles, descriptions and an icon
 * address out of the HTML, and embedding the icon as a data URL. The main function tries the
 * candidate URLs in order and returns the first card made from a non-blank page, otherwise one
 * built from the URL alone. Page and icon requests share one base, so limits on time, redirects
 * and loopback apply to both.
 */
#include "link_preview/fetcher.hpp"

#include "core/text.hpp"

#include <re2/re2.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base64.hpp"
#include "net/fetch.hpp"

namespace orvane::link_preview {
namespace {

// The lazy repeat stops at the nearest closing tag. A title with more than 200 characters before
// that tag doesn't match, and the card then falls back to the host.
constexpr std::string_view kTitlePattern = R"((?is)<title[^>]*>([\s\S]{1,200}?)</title>)";
// Any rel value containing "icon" matches, such as "shortcut icon" or "apple-touch-icon", and rel
// has to stand before href in the tag.
constexpr std::string_view kIconPattern = R"re((?i)<link[^>]+rel=["'][^"']*icon[^"']*["'][^>]+href=["']([^"']+)["'])re";

std::string replace_first(std::string text, std::string_view from, std::string_view to) {
  if (const auto at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The one or two URLs to try, in order.
std::vector<Url> candidates(const std::string& text) {
  std::vector<Url> out;
  if (const auto first = Url::parse(text)) {
    out.push_back(*first);
    std::optional<Url> second;
    if (first->scheme() == "http") second = Url::parse(replace_first(text, "http://", "https://"));
    if (first->scheme() == "https") second = Url::parse(replace_first(text, "https://", "http://"));
    if (second) out.push_back(*second);
  } else {
    for (const char* prefix : {"https://", "http://"}) {
      if (auto url = Url::parse(prefix + text)) out.push_back(*url);
    }
  }
  for (auto& url : out) url.ensure_path();
  return out;
}

// What every request of the fetcher shares: the address, the time limits, five redirects at most and
// the loopback switch of the build.
net::FetchRequest base_request(const Url& url, const FetchOptions& options) {
  net::FetchRequest request;
  request.url = url.href();
  request.response_timeout = options.response_timeout;
  request.body_timeout = options.body_timeout;
  request.max_redirects = 5;
  request.allow_loopback = options.allow_loopback;
  return request;
}

net::FetchRequest icon_request(const Url& url, const FetchOptions& options) {
  net::FetchRequest request = base_request(url, options);
  request.headers = {
      {"user-agent", std::string(kUserAgent)},
      {"accept", "image/*"},
  };
  request.max_body_bytes = kIconBytes;
  // Part of an image can't be shown, so an oversized icon fails, whereas a page cut at its limit
  // still has the tags near its start.
  request.on_body_limit = net::BodyLimit::Fail;
  return request;
}

net::FetchRequest page_request(const Url& url, const FetchOptions& options) {
  net::FetchRequest request = base_request(url, options);
  request.headers = {
      {"user-agent", std::string(kUserAgent)},
      {"accept", "text/html,application/xhtml+xml"},
      {"accept-language", "zh-CN,zh;q=0.9,en;q=0.6"},
      {"cache-control", "no-cache"},
  };
  request.max_body_bytes = kPageBytes;
  request.on_body_limit = net::BodyLimit::Truncate;
  return request;
}

}  // namespace

// Each text has a chain of sources: og:title, then the title element, then the host;
// og:description, then description, then the host. A pattern that doesn't compile throws instead
// of returning an error.
UrlPreviewMeta card_from_page(std::string_view page, const Url& page_url) {
  const re2::RE2 title_pattern(kTitlePattern);
  if (!title_pattern.ok()) throw std::runtime_error("title regex: " + title_pattern.error());
  const re2::RE2 icon_pattern(kIconPattern);
  if (!icon_pattern.ok()) throw std::runtime_error("icon regex: " + icon_pattern.error());

  const std::string meta_title = pick_meta_content(page, "og:title", true);
  std::string meta_description = pick_meta_content(page, "og:description", true);
  if (meta_description.empty()) meta_description = pick_meta_content(page, "description", false);

  std::string icon_url;
  const std::string icon = pick_first_capture(page, icon_pattern);
  if (!icon.empty()) {
    if (const auto resolved = Url::parse(text::trim(icon), page_url)) icon_url = resolved->href();
  }
  if (icon_url.empty()) icon_url = fallback_url_preview_meta(page_url).icon_url;

  const std::string host(text::trim(page_url.host()));
  UrlPreviewMeta meta;
  meta.href = page_url.href();
  meta.title = meta_title;
  if (meta.title.empty()) meta.title = pick_first_capture(page, title_pattern);
  if (meta.title.empty()) meta.title = host;
  meta.description = meta_description.empty() ? host : meta_description;
  meta.icon_url = std::move(icon_url);
  return meta;
}

std::string_view icon_media_type(std::string_view bytes) {
  // substr clamps to the available bytes, so input shorter than a signature compares unequal
  // instead of being read past its end.
  const auto starts = [bytes](std::string_view sig) { return bytes.substr(0, sig.size()) == sig; };
  if (starts(std::string_view("\x89PNG\r\n\x1a\n", 8))) return "image/png";
  if (starts("\xFF\xD8\xFF")) return "image/jpeg";
  if (starts("GIF87a") || starts("GIF89a")) return "image/gif";
  // RIFF is a container shared with other formats such as WAV, so the form name at offset 8
  // decides.
  if (bytes.size() >= 12 && starts("RIFF") && bytes.substr(8, 4) == "WEBP") return "image/webp";
  // The length is given explicitly because the signature starts with a NUL, which would otherwise
  // end the literal at once. The next two bytes are the image count, and a count of zero is
  // refused.
  if (bytes.size() >= 6 && starts(std::string_view("\0\0\1\0", 4)) && (bytes[4] != 0 || bytes[5] != 0)) {
    return "image/x-icon";
  }
  return "";
}

std::string fetch_icon_data_url(std::string_view icon_address, const FetchOptions& options) {
  const auto url = Url::parse(icon_address);
  if (!url || (url->scheme() != "http" && url->scheme() != "https") || url->host().empty()) return "";
  const net::FetchResult result = net::fetch(icon_request(*url, options));
  if (!result.ok() || !result->success()) return "";
  // The type comes from the bytes and not from the response's headers, so a mislabelled or
  // non-image body can't set it.
  const std::string_view type = icon_media_type(result->body);
  if (type.empty()) return "";
  return "data:" + std::string(type) + ";base64," + base64::encode(result->body);
}

Result<UrlPreviewMeta> fetch_url_preview_meta_impl(std::string_view url, const FetchOptions& options) {
  const std::string text(text::trim(url));
  if (text.empty()) return make_error("invalid url");
  const std::vector<Url> tries = candidates(text);
  if (tries.empty()) return make_error("invalid url");

  // The fallback card describes the first candidate unless a successful response moves this to its
  // final address.
  Url page_url = tries.front();
  bool answered = false;  // some server sent a response, so its site may have an icon
  for (const Url& candidate : tries) {
    const net::FetchResult result = net::fetch(page_request(candidate, options));
    if (!result.ok()) {
      // A client set-up error would meet every candidate alike, so it ends the call. Other
      // failures just move on to the next candidate.
      if (result.error().kind == net::FetchErrorKind::ClientSetup) return make_error(result.error().message);
      continue;
    }
    answered = true;
    if (!result->success()) continue;
    // After a redirect, the card's link and relative icon addresses must follow the page that was
    // actually delivered.
    if (auto final_url = Url::parse(result->final_url)) page_url = std::move(*final_url);
    // The guard has already stopped the transfer at kPageBytes.
    std::string page = decode_utf8_lossy(result->body);
    if (text::trim(page).empty()) continue;
    UrlPreviewMeta card = card_from_page(page, page_url);
    // Until here the field holds a remote address; it is replaced by the embedded image or by "".
    card.icon_url = fetch_icon_data_url(card.icon_url, options);
    return card;
  }
  UrlPreviewMeta card = fallback_url_preview_meta(page_url);
  // When no server responded, asking for the icon would only risk another wait for a timeout.
  card.icon_url = answered ? fetch_icon_data_url(card.icon_url, options) : std::string();
  return card;
}

}  // namespace orvane::link_preview
