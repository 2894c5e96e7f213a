/*
 * Reads version texts such as 1.2.3-rc.1+build.5 and orders them. Version::parse cuts the text
 * from the back, first the build part and then the pre-release part, and checks each piece with
 * the small helpers above it. compare relies on what parse has refused, above all leading zeros.
 * The build part is checked but not stored, so it has no influence on the order.
 */
#include "updater/version.hpp"

#include <charconv>

namespace orvane::updater {
namespace {

bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Refuses "01" but takes "0". A number beyond 64 bits, such as 18446744073709551616, makes
// from_chars report an error and is refused too.
std::optional<std::uint64_t> parse_number(std::string_view s) {
  if (!is_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

bool is_identifier(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Gives one part more than there are separators, so empty pieces survive: "a..b" yields "a", ""
// and "b". The parts are views into s.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

}  // namespace

std::optional<Version> Version::parse(std::string_view text) {
  std::string_view core = text;
  // The plus is looked for first, so a dash in the build part, as in 1.0.0+a-b, does not start a
  // pre-release.
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    for (auto id : split(core.substr(plus + 1), '.')) {
      if (!is_identifier(id)) return std::nullopt;
    }
    core = core.substr(0, plus);
  }
  std::string_view pre;
  bool has_pre = false;
  if (auto dash = core.find('-'); dash != std::string_view::npos) {
    pre = core.substr(dash + 1);
    core = core.substr(0, dash);
    has_pre = true;
  }
  auto numbers = split(core, '.');
  if (numbers.size() != 3) return std::nullopt;
  Version v;
  auto major = parse_number(numbers[0]);
  auto minor = parse_number(numbers[1]);
  auto patch = parse_number(numbers[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  // The flag tells "1.2.3" from "1.2.3-": the latter has one empty identifier and is refused.
  if (has_pre) {
    for (auto id : split(pre, '.')) {
      if (!is_identifier(id)) return std::nullopt;
      if (is_digits(id) && id.size() > 1 && id[0] == '0') return std::nullopt;
      v.pre_release.emplace_back(id);
    }
  }
  return v;
}

std::strong_ordering compare(const Version& a, const Version& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A release outranks every pre-release of the same numbers.
  if (a.pre_release.empty() || b.pre_release.empty()) {
    return b.pre_release.size() == 0 ? (a.pre_release.empty() ? std::strong_ordering::equal
                                                              : std::strong_ordering::less)
                                     : std::strong_ordering::greater;
  }
  std::size_t n = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& x = a.pre_release[i];
    const std::string& y = b.pre_release[i];
    bool xn = is_digits(x);
    bool yn = is_digits(y);
    // For rc.2 against rc.10 the lengths 1 and 2 decide, so rc.2 is lower. Without a conversion no
    // number is too long.
    if (xn && yn) {
      // Equal-length digit strings without leading zeros order like their numbers.
      if (auto c = x.size() <=> y.size(); c != 0) return c;
      if (auto c = x.compare(y) <=> 0; c != 0) return c;
    } else if (xn != yn) {
      return xn ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = x.compare(y) <=> 0; c != 0) {
      return c;
    }
  }
  // With all shared identifiers equal the shorter list is lower: rc comes before rc.1.
  return a.pre_release.size() <=> b.pre_release.size();
}

}  // namespace orvane::updater
