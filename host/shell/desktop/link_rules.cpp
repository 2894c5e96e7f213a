#include "shell/desktop/link_rules.hpp"

#include <cctype>

#include "shell/bridge_protocol.hpp"

namespace orvane::shell::desktop {

namespace {

bool scheme_is(std::string_view url, std::string_view want) {
  if (url.size() <= want.size() || url[want.size()] != ':') return false;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != want[i]) return false;
  }
  return true;
}

bool has_web_form(std::string_view url, std::string_view scheme) {
  std::string_view rest = url.substr(scheme.size() + 1);
  return rest.starts_with("//") && rest.size() > 2;
}

// The documents a frame inside an app page shows besides pages of the app: server HTML written into
// the frame (about:srcdoc, about:blank) and the platform's pages (the page's content security policy
// says which hosts a frame may load).
bool may_be_a_frame(std::string_view url) {
  return scheme_is(url, "about") || is_web_url(url);
}

}  // namespace

bool is_web_url(std::string_view url) {
  return (scheme_is(url, "http") && has_web_form(url, "http")) || (scheme_is(url, "https") && has_web_form(url, "https"));
}

bool is_external_link_url(std::string_view url) {
  if (is_web_url(url)) return true;
  if (scheme_is(url, "mailto")) return url.size() > 7;
  if (scheme_is(url, "tel")) return url.size() > 4;
  return false;
}

bool opens_with_system_handler(const LinkClick& click) {
  if (!click.link_clicked || click.button != 1 || click.alt || click.meta) return false;
  return is_external_link_url(click.url);
}

NavigationVerdict decide_navigation(WindowPages window, const LinkClick& navigation) {
  const bool app_address = is_app_url(navigation.url);
  if (window == WindowPages::Remote) {
    if (app_address || navigation.new_window) return NavigationVerdict::Refuse;
    return NavigationVerdict::Allow;
  }
  if (app_address) {
    // Pages never open windows of their own; the app makes its windows through the window plug-in.
    return navigation.new_window ? NavigationVerdict::Refuse : NavigationVerdict::Allow;
  }
  if (navigation.link_clicked) {
    return opens_with_system_handler(navigation) ? NavigationVerdict::OpenExternally : NavigationVerdict::Refuse;
  }
  if (navigation.new_window) {
    return is_web_url(navigation.url) ? NavigationVerdict::OpenExternally : NavigationVerdict::Refuse;
  }
  return may_be_a_frame(navigation.url) ? NavigationVerdict::Allow : NavigationVerdict::Refuse;
}

NavigationVerdict decide_main_frame_document(WindowPages window, std::string_view url) {
  if (window == WindowPages::Remote) return is_app_url(url) ? NavigationVerdict::Refuse : NavigationVerdict::Allow;
  if (is_app_url(url)) return NavigationVerdict::Allow;
  return is_web_url(url) ? NavigationVerdict::OpenExternally : NavigationVerdict::Refuse;
}

NavigationVerdict decide_subframe_document(std::string_view url) {
  // Any address of the app's scheme, whatever its host or letter case.
  return is_app_url(url) || scheme_is(url, kAppScheme) ? NavigationVerdict::Refuse : NavigationVerdict::Allow;
}

}  // namespace orvane::shell::desktop
