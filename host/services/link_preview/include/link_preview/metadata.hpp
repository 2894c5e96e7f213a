#pragma once
// Page metadata for chat link cards: the card record, the meta-tag and first-capture readers, the
// card made from a URL alone, and the text helpers they share (lossy UTF-8 decoding, Unicode
// white-space trimming, the cleaning of captured text).

#include <string>
#include <string_view>

#include "link_preview/url.hpp"

namespace re2 {
class RE2;
}

namespace orvane::link_preview {

// One link card. Every member is always present; "" means there is nothing to show.
struct UrlPreviewMeta {
  std::string href;
  std::string title;
  std::string description;
  std::string icon_url;  // JSON key "iconUrl"

  bool operator==(const UrlPreviewMeta&) const = default;
};

// Compact JSON with the members in the order href, title, description, iconUrl; strings escaped as
// JSON requires and every other character written as UTF-8.
std::string to_json_text(const UrlPreviewMeta& meta);

// The cleaned content of the first <meta> element whose `property` (flag set) or `name` (flag
// clear) attribute is `meta_name`, with the attribute before or after `content`; "" when none.
std::string pick_meta_content(std::string_view page, std::string_view meta_name, bool property);

// Capture group 1 of the first match of `pattern` in `text`, cleaned; "" when there is no match.
std::string pick_first_capture(std::string_view text, const re2::RE2& pattern);

// The card made from the URL alone: host (or the whole URL when it has none) as title and
// description, and the site's /favicon.ico.
UrlPreviewMeta fallback_url_preview_meta(const Url& url);

// Decodes five character references (&amp; first, so "&amp;lt;" ends as "<") and collapses runs of
// Unicode white space into single spaces, without leading or trailing white space.
std::string clean_capture(std::string_view text);

// Bytes as UTF-8 text; each maximal invalid or incomplete sequence becomes one U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

}  // namespace orvane::link_preview
