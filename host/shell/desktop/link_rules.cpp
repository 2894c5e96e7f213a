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

// The address without its fragment, and whether it had one.
std::string_view document_part(std::string_view url, bool* has_fragment = nullptr) {
  auto hash = url.find('#');
  if (has_fragment) *has_fragment = hash != std::string_view::npos;
  return url.substr(0, hash);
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

NavigationVerdict decide_app_page_navigation(const AppPageNavigation& navigation) {
  if (navigation.first_load) return NavigationVerdict::Allow;
  // The app's pages come from memory and never redirect: a redirect to one comes from a server
  // elsewhere.
  if (navigation.redirect) return NavigationVerdict::Refuse;
  bool has_fragment = false;
  const bool same_document = !navigation.shown_url.empty() &&
                             document_part(navigation.url, &has_fragment) == document_part(navigation.shown_url);
  switch (navigation.cause) {
    case NavigationCause::Reload:
    case NavigationCause::BackForward:
      return same_document ? NavigationVerdict::Allow : NavigationVerdict::Refuse;
    case NavigationCause::LinkClicked:
    case NavigationCause::FormSubmitted:
    case NavigationCause::FormResubmitted:
    case NavigationCause::Other:
      // Only a fragment of the shown page keeps the main frame's document; the same address without
      // one loads the page anew, which the app never does by itself.
      return same_document && has_fragment ? NavigationVerdict::Allow : NavigationVerdict::Refuse;
  }
  return NavigationVerdict::Refuse;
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
