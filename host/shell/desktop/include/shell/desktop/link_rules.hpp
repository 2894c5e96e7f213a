#pragma once
// Where a navigation in a window may go, kept apart from WebKit so it can be tested without a
// display.

#include <string_view>

namespace orvane::shell::desktop {

struct LinkClick {
  bool link_clicked = false;  // the navigation comes from a click on a link
  bool new_window = false;    // the target is "_blank" (or another new browsing context), or window.open
  unsigned button = 0;        // 1 = primary
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool meta = false;  // the Super/Command key
  std::string_view url;
};

// http, https, mailto and tel addresses (scheme compared without case).
bool is_external_link_url(std::string_view url);
// http and https addresses only.
bool is_web_url(std::string_view url);

// A primary-button click on a link, without Alt or Super, whose address is http, https, mailto or
// tel: whether it targets a new window, is made with Ctrl or Shift, or is a plain click.
bool opens_with_system_handler(const LinkClick& click);

// What a window was made to show (see shell PageKind).
enum class WindowPages { App, Remote };

enum class NavigationVerdict { Allow, Refuse, OpenExternally };

// At the start of a navigation in any frame of the window; WebKit does not say which frame it is.
// An app window stays on the app: link clicks and new windows that leave it go to the system handler
// (links: http, https, mailto, tel; other new windows: http and https) or nowhere. Other navigations
// outside the app (a frame's page, a script's change of address) go on to the document check below,
// except those that can only be mischief (file:, javascript:, ...). A remote window never reaches the
// app and opens no window.
NavigationVerdict decide_navigation(WindowPages window, const LinkClick& navigation);

// Why a navigation starts, as WebKit names it.
enum class NavigationCause { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// A navigation in an app window to a page of the app, with what the host knows when it starts.
struct AppPageNavigation {
  NavigationCause cause = NavigationCause::Other;
  bool redirect = false;    // a server answered an earlier request with this address
  bool first_load = false;  // the window's first navigation: the load the host itself started
  std::string_view url;
  std::string_view shown_url;  // the address the window's main frame shows or is loading
};

// WebKit does not say which frame a navigation is for, and a frame inside an app page (a mini
// program's page, a platform page) must never hold a page of the app. So at the start of a
// navigation the host allows only what the window's main frame itself does with app pages: the first
// load, which the host starts; a reload or a step in history of the page it shows; a move to another
// fragment of that page. Everything else is refused before any request is made: a script or a link
// sending a frame to the app, a redirect there, an embedded object. A frame sent to a fragment of the
// shown page passes here and is stopped when its document arrives (decide_subframe_document).
NavigationVerdict decide_app_page_navigation(const AppPageNavigation& navigation);

// When the main frame's document is about to load: an app window never shows a page outside the app;
// an http or https address goes to the system handler instead.
NavigationVerdict decide_main_frame_document(WindowPages window, std::string_view url);

// When a frame inside a page is about to show a document: never a page of the app. A third-party page
// embedded in the app (a mini program) that navigates itself to the app's address would otherwise run
// with the app's origin inside the frame; the app's own frames show server HTML and web pages only.
NavigationVerdict decide_subframe_document(std::string_view url);

}  // namespace orvane::shell::desktop
