#pragma once
// The link-preview fetcher: fetches the page behind a chat link and makes its card.
//
// It tries the link unchanged and then with the other of http and https (a link without a scheme:
// "https://" then "http://" in front), with a mobile browser user agent, a 4 s limit for the response
// and 4 s for its body, at most 5 redirects, through the guarded fetch (public addresses only). It
// reads at most the first 204,800 bytes of a 2xx body and stops the transfer there. With no readable
// page it answers the card made from the URL alone; it fails only with "invalid url" (nothing
// parses) or the HTTP client's set-up error. Blocks for the whole fetch: run it on a blocking worker.
//
// The icon address comes from someone else's page (or is made up from the link), so the page that
// shows the card never loads it: the fetcher takes an http or https icon address through the same
// guarded fetch, and `iconUrl` answers the icon itself as a `data:` URL of a raster image, or "".

#include <chrono>
#include <cstddef>
#include <string_view>

#include "core/result.hpp"
#include "link_preview/metadata.hpp"
#include "net/address_policy.hpp"

namespace orvane::link_preview {

inline constexpr std::size_t kPageBytes = 204'800;
// An icon larger than a page is not an icon.
inline constexpr std::size_t kIconBytes = kPageBytes;
inline constexpr std::string_view kUserAgent =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.0 Mobile/15E148 Safari/604.1";

struct FetchOptions {
  // Narrows the build's permission (see net::FetchRequest::allow_loopback); tests clear it to see
  // how a release build treats a loopback link.
  bool allow_loopback = net::loopback_allowed_by_build();
  std::chrono::milliseconds response_timeout{4000};
  std::chrono::milliseconds body_timeout{4000};
};

// The card of a fetched page: og:title or the title element, og:description or description, the
// first icon link resolved against `page_url`; the page host where a text is missing.
UrlPreviewMeta card_from_page(std::string_view page, const Url& page_url);

// "image/png", "image/jpeg", "image/gif", "image/webp" or "image/x-icon" from the leading bytes;
// "" for anything else (SVG and other text included).
std::string_view icon_media_type(std::string_view bytes);

// The icon behind an absolute http or https address as a base64 `data:` URL; "" for any other
// address, a refused or failed fetch, a body over kIconBytes, or bytes that are not a raster image.
std::string fetch_icon_data_url(std::string_view icon_address, const FetchOptions& options = {});

Result<UrlPreviewMeta> fetch_url_preview_meta_impl(std::string_view url, const FetchOptions& options = {});

}  // namespace orvane::link_preview
