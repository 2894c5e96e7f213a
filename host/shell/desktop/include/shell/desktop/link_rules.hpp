#pragma once
// When a click on a link leaves the web view for the system's handler, kept apart from WebKit so it
// can be tested without a display.

#include <string_view>

namespace orvane::shell::desktop {

struct LinkClick {
  bool link_clicked = false;  // the navigation comes from a click on a link
  bool new_window = false;    // the link's target is "_blank" (or another new browsing context)
  unsigned button = 0;        // 1 = primary
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool meta = false;  // the Super/Command key
  std::string_view url;
};

// http, https, mailto and tel addresses (scheme compared without case).
bool is_external_link_url(std::string_view url);

// A primary-button click on a link, without Alt or Super, whose target is a new window or that is
// made with Ctrl or Shift held, and whose address is http, https, mailto or tel.
bool opens_with_system_handler(const LinkClick& click);

}  // namespace orvane::shell::desktop
