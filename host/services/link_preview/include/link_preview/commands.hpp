#pragma once
// The host command `fetch_url_preview_meta` {url}: answers the link card of the page behind `url`.
//
//   orvane::link_preview::LinkPreviewService previews;           // lives as long as the table
//   orvane::link_preview::register_link_preview(table, previews);
//
// The body is a task: it reads `url`, trims it and blocks its worker for the fetch (up to two
// tries of 4 s for the response and 4 s for the body each).

#include "core/command.hpp"
#include "link_preview/fetcher.hpp"

namespace orvane::link_preview {

class LinkPreviewService {
 public:
  explicit LinkPreviewService(FetchOptions options = {}) : m_options(options) {}
  Result<UrlPreviewMeta> fetch(std::string_view url) const { return fetch_url_preview_meta_impl(url, m_options); }

 private:
  FetchOptions m_options;
};

// The card as the command answers it: an object with the string members href, title, description
// and iconUrl.
Json to_json(const UrlPreviewMeta& meta);

void register_link_preview(CommandTable& table, LinkPreviewService& service);

}  // namespace orvane::link_preview

namespace orvane {
using link_preview::register_link_preview;
}
