#pragma once
// Small text helpers for texts that arrive from the page (valid UTF-8, as the bridge's JSON reader
// guarantees).

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::desktop {

// Removes leading and trailing white space: ASCII blanks and controls 9-13 plus the Unicode space
// characters (U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
std::string_view trim_white_space(std::string_view text);

// At most `max_bytes` bytes, cut at a character boundary (a trailing partial sequence is dropped).
std::string truncate_utf8(std::string_view text, std::size_t max_bytes);

// NUL cannot travel in a D-Bus string or a program argument: each becomes U+FFFD.
std::string replace_nul(std::string_view text);

}  // namespace orvane::desktop
