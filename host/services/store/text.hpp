#pragma once
// Text helpers shared by the stores: trimming by the Unicode White_Space property and UTF-8 checks.

#include <string>
#include <string_view>

namespace orvane::store_text {

// Removes White_Space characters (U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000) from both ends; inner characters stay.
std::string_view trim(std::string_view text);

bool is_valid_utf8(std::string_view text);

}  // namespace orvane::store_text
