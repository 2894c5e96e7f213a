/*
 * Decodes UTF-8 one character at a time for trimming, validation, repair and cutting of text. Most
 * functions rest on one strict decoder that reports length 0 for a bad sequence, and each caller
 * decides what that means: stop, reject or replace.
 */
#include "core/text.hpp"

namespace orvane::text {

namespace {

struct Decoded {
  char32_t cp = 0;
  std::size_t len = 0;  // 0: not a valid sequence
};

// `pos` must be below s.size(), because the first byte is read unchecked. For E2 82 AC, cp goes
// 0x2, 0x82, 0x20AC.
Decoded decode_at(std::string_view s, std::size_t pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) return {b0, 1};
  std::size_t len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  // C0 and C1 could only begin overlong forms, and F5 upwards would pass U+10FFFF, so they fail
  // here along with stray continuation bytes.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return {};
  }
  if (pos + len > s.size()) return {};
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values above U+10FFFF are not UTF-8.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {cp, len};
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Length of the white-space character that ends just before `end`, or 0.
std::size_t white_space_before(std::string_view s, std::size_t end) {
  // Tries starts ever further back until one decodes exactly up to `end`. For E3 80 80 (U+3000),
  // lengths 1 and 2 land on continuation bytes and 3 matches. A shorter character found there
  // means the last byte is stray, so trimming stops.
  for (std::size_t len = 1; len <= 4 && len <= end; ++len) {
    const Decoded d = decode_at(s, end - len);
    if (d.len == len) return is_white_space(d.cp) ? len : 0;
    if (d.len != 0) return 0;
  }
  return 0;
}

}  // namespace

std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Decoded d = decode_at(text, begin);
    if (d.len == 0 || !is_white_space(d.cp)) break;
    begin += d.len;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t len = white_space_before(text, end);
    if (len == 0) break;
    end -= len;
  }
  return text.substr(begin, end - begin);
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const Decoded d = decode_at(bytes, i);
    if (d.len == 0) return false;
    i += d.len;
  }
  return true;
}

std::size_t utf8_char_length(std::string_view bytes, std::size_t pos) {
  if (pos >= bytes.size()) return 0;
  return decode_at(bytes, pos).len;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Decoded d = decode_at(bytes, i);
    if (d.len == 0) {
      out += "\xEF\xBF\xBD";
      // Advancing a single byte lets decoding resume at the next valid character: E2 82 41 gives
      // two U+FFFD, then "A".
      ++i;
    } else {
      out.append(bytes.substr(i, d.len));
      i += d.len;
    }
  }
  return out;
}

std::string truncate_utf8(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  // text[cut] is in range because the text is longer than max_bytes. With "a" plus E2 82 AC and a
  // limit of 3, cut moves from 3 to 1, leaving "a".
  std::size_t cut = max_bytes;
  // Step back over continuation bytes to the start of the character that would be split.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut));
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace orvane::text
