#pragma once
// Text helpers for every layer: UTF-8 checks, lossy conversion and trimming by the Unicode
// White_Space property. Texts from the page arrive as valid UTF-8 (the bridge's JSON reader
// guarantees it); texts from files, the network and the system may not, so nothing here assumes it.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::text {

// Removes characters with the White_Space property (U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) from both ends; inner characters stay. A
// byte sequence that is not valid UTF-8 is never white space.
std::string_view trim(std::string_view text);

bool is_valid_utf8(std::string_view bytes);

// Length in bytes of the UTF-8 character that starts at `pos`, or 0 when the bytes there are not a
// valid sequence (overlong forms, surrogates and values above U+10FFFF included).
std::size_t utf8_char_length(std::string_view bytes, std::size_t pos);

// Replaces every byte that does not start a valid sequence with U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// A path as text for the page and the log (invalid UTF-8 replaced).
inline std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

// At most `max_bytes` bytes of valid UTF-8 `text`, cut at a character boundary (a character that
// would be split is dropped whole).
std::string truncate_utf8(std::string_view text, std::size_t max_bytes);

// ASCII letters folded to lower case; every other byte unchanged.
std::string ascii_lower(std::string_view text);

}  // namespace orvane::text
