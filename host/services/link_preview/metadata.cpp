/*
 * Reads card texts out of HTML with regular expressions and prepares them for display. Raw bytes
 * are first made valid UTF-8, then a pattern's first capture is cleaned of character references
 * and surplus white space. One UTF-8 scanner serves both the lossy decoder and the white-space
 * collapser, so they agree on where characters begin and end. Cards can also be built from a URL
 * alone and written out as JSON by hand.
 */
#include "link_preview/metadata.hpp"

#include "core/text.hpp"

#include <re2/re2.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace orvane::link_preview {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Includes the no-break space U+00A0 and the ideographic space U+3000, but not the zero-width
// space U+200B.
bool is_white_space(std::uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

// Length of the valid UTF-8 sequence at `i`, or 0 when the bytes there are not one. When it is 0,
// `invalid_length` receives the length of the maximal subpart to replace (at least 1).
std::size_t utf8_sequence(std::string_view s, std::size_t i, std::uint32_t& cp, std::size_t& invalid_length) {
  const auto b = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  invalid_length = 1;
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  std::size_t need = 0;
  // These bounds apply to the second byte only. Narrowing them after E0 and F0 refuses overlong
  // forms, after ED surrogates, and after F4 values above U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    cp = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    cp = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    // Stray continuation bytes and the bytes C0, C1 and F5 to FF can't start a sequence, so one
    // byte is replaced.
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) {
      // The text ends inside a sequence; the `k` bytes that fitted so far are replaced together.
      invalid_length = k;
      return 0;
    }
    const unsigned char t = b(i + k);
    const unsigned char min = k == 1 ? lo : 0x80;
    const unsigned char max = k == 1 ? hi : 0xBF;
    if (t < min || t > max) {
      invalid_length = k;
      return 0;
    }
    cp = (cp << 6) | (t & 0x3F);
  }
  return need + 1;
}

// Next code point of valid UTF-8 text, and its length.
std::uint32_t next_code_point(std::string_view s, std::size_t i, std::size_t& length) {
  std::uint32_t cp = 0;
  std::size_t invalid = 0;
  length = utf8_sequence(s, i, cp, invalid);
  if (length == 0) {
    length = invalid;
    return 0xFFFD;
  }
  return cp;
}

// Works in a single pass and doesn't look again at what it inserted: replacing "&amp;" in
// "&amp;amp;" gives "&amp;". `from` must not be empty, since the position would then never
// advance.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    const std::size_t hit = text.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text, pos, std::string::npos);
  text = std::move(out);
}

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the
    // control-character test below, so the comparison needs the unsigned value.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

}  // namespace

// Valid sequences are copied unchanged. Since one bad byte can become three bytes of output, the
// result may be longer than the input.
std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::uint32_t cp = 0;
    std::size_t invalid = 0;
    const std::size_t n = utf8_sequence(bytes, i, cp, invalid);
    if (n == 0) {
      out += kReplacement;
      i += invalid;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string clean_capture(std::string_view text) {
  std::string decoded(text);
  replace_all(decoded, "&amp;", "&");
  replace_all(decoded, "&quot;", "\"");
  replace_all(decoded, "&#39;", "'");
  replace_all(decoded, "&lt;", "<");
  replace_all(decoded, "&gt;", ">");

  std::string out;
  out.reserve(decoded.size());
  bool pending_space = false;
  std::size_t i = 0;
  while (i < decoded.size()) {
    std::size_t n = 0;
    const std::uint32_t cp = next_code_point(decoded, i, n);
    if (is_white_space(cp)) {
      // A space is only noted here and written once another visible character follows. Leading and
      // trailing runs therefore vanish: "  a \n b " becomes "a b".
      pending_space = !out.empty();
    } else {
      if (pending_space) out += ' ';
      pending_space = false;
      out.append(decoded, i, n);
    }
    i += n;
  }
  return out;
}

// A pattern without a capture group gives "" as well. The captured group is a view into `text`,
// and cleaning copies it before it is returned.
std::string pick_first_capture(std::string_view text, const re2::RE2& pattern) {
  if (pattern.NumberOfCapturingGroups() < 1) return {};
  re2::StringPiece groups[2];
  if (!pattern.Match(re2::StringPiece(text.data(), text.size()), 0, text.size(), re2::RE2::UNANCHORED, groups, 2)) {
    return {};
  }
  if (groups[1].data() == nullptr) return {};  // group 1 took no part in the match
  return clean_capture(std::string_view(groups[1].data(), groups[1].size()));
}

std::string pick_meta_content(std::string_view page, std::string_view meta_name, bool property) {
  const std::string attribute = property ? "property" : "name";
  // Quoting makes the name match literally, even if it holds characters with a meaning in regular
  // expressions.
  const std::string name = re2::RE2::QuoteMeta(re2::StringPiece(meta_name.data(), meta_name.size()));

  const re2::RE2 a("<meta[^>]+" + attribute + "=[\"']" + name + "[\"'][^>]+content=[\"']([^\"']+)[\"']");
  if (!a.ok()) throw std::runtime_error("meta regex a: " + a.error());
  std::string found = pick_first_capture(page, a);
  // An empty capture, for example content made of white space alone, also moves on to the second
  // pattern. That one covers tags where content stands before the attribute.
  if (!found.empty()) return found;

  const re2::RE2 b("<meta[^>]+content=[\"']([^\"']+)[\"'][^>]+" + attribute + "=[\"']" + name + "[\"']");
  if (!b.ok()) throw std::runtime_error("meta regex b: " + b.error());
  return pick_first_capture(page, b);
}

UrlPreviewMeta fallback_url_preview_meta(const Url& url) {
  // A URL without a host, such as a mailto link, shows its whole address as the text. The fixed
  // Chinese labels appear only if that is blank too.
  std::string host(text::trim(url.host().empty() ? url.href() : url.host()));
  std::string scheme(text::trim(url.scheme()));
  if (scheme.empty()) scheme = "https";

  UrlPreviewMeta meta;
  meta.href = url.href();
  meta.icon_url = host.empty() ? std::string() : scheme + "://" + host + "/favicon.ico";
  meta.title = host.empty() ? "网页链接" : host;
  meta.description = host.empty() ? "点击打开链接" : host;
  return meta;
}

std::string to_json_text(const UrlPreviewMeta& meta) {
  std::string out = "{\"href\":";
  append_json_string(out, meta.href);
  out += ",\"title\":";
  append_json_string(out, meta.title);
  out += ",\"description\":";
  append_json_string(out, meta.description);
  out += ",\"iconUrl\":";
  append_json_string(out, meta.icon_url);
  out += '}';
  return out;
}

}  // namespace orvane::link_preview
