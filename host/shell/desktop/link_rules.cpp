#include "shell/desktop/link_rules.hpp"

#include <array>
#include <cctype>

namespace orvane::shell::desktop {

bool is_external_link_url(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view scheme = url.substr(0, colon);
  auto same = [&](std::string_view want) {
    if (scheme.size() != want.size()) return false;
    for (std::size_t i = 0; i < want.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(scheme[i])) != want[i]) return false;
    }
    return true;
  };
  if (same("http") || same("https")) return url.substr(colon).starts_with("://") && url.size() > colon + 3;
  if (same("mailto") || same("tel")) return url.size() > colon + 1;
  return false;
}

bool opens_with_system_handler(const LinkClick& click) {
  if (!click.link_clicked || click.button != 1 || click.alt || click.meta) return false;
  if (!(click.new_window || click.ctrl || click.shift)) return false;
  return is_external_link_url(click.url);
}

}  // namespace orvane::shell::desktop
