#pragma once
// Small text helpers shared by the cache: Unicode white-space trimming, UTF-8 checks and the
// lossy conversion of paths to text.

#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::emoji_cache {

// Removes characters with the Unicode White_Space property from both ends.
std::string_view trim(std::string_view text);

bool is_valid_utf8(std::string_view bytes);

// Length in bytes of the UTF-8 character that starts at `pos`, or 0 when the bytes there are not
// a valid sequence.
std::size_t utf8_char_length(std::string_view bytes, std::size_t pos);

// Replaces every byte sequence that is not valid UTF-8 with U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// A path as text for the page and the log (invalid UTF-8 replaced).
inline std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

std::string ascii_lower(std::string_view text);

}  // namespace orvane::emoji_cache
