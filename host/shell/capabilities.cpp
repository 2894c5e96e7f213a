/*
 * Decides which commands a window may call, which file paths are in scope and which URLs may be
 * opened. The two tables of plug-in commands are expanded into keys such as "plugin:log|log";
 * standard() combines the granted ones with window labels and scope patterns into one
 * CapabilitySet. check() then compares labels and keys exactly, while fs_allows() and
 * opener_allows() run their patterns through the same glob matcher, with different rules for "/".
 * Whatever matches no entry is refused.
 */
#include "shell/capabilities.hpp"

#include <array>
#include <utility>

namespace orvane::shell {

namespace {

// One table row. Where a command list spans several string literals, each piece but the last must
// end in a blank, or two names would join into one that matches no command.
struct PluginGrants {
  std::string_view plugin;
  std::string_view commands;  // blank-separated
};

// The resolved grants of the program's capability. Windows outside the list (the two agreement
// windows that show remote pages, or any label added later) get no plug-in command at all.
constexpr std::array kGrants{
    PluginGrants{"app", "bundle_type identifier name register_listener remove_listener shell_version version"},
    PluginGrants{"dialog", "ask confirm message open save"},
    PluginGrants{"event", "emit emit_to listen unlisten"},
    PluginGrants{"fs",
                 "exists fstat lstat mkdir open read read_dir read_file read_text_file read_text_file_lines "
                 "read_text_file_lines_next scope-app-index scope-app-recursive seek stat unwatch watch write "
                 "write_file"},
    PluginGrants{"image", "from_bytes from_path new rgba size"},
    PluginGrants{"log", "log"},
    PluginGrants{"menu",
                 "append create_default get insert is_checked is_enabled items new popup prepend remove remove_at "
                 "set_accelerator set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu "
                 "set_as_windows_menu_for_nsapp set_checked set_enabled set_icon set_text text"},
    PluginGrants{"notification",
                 "batch cancel check_permissions create_channel delete_channel get_active get_pending "
                 "is_permission_granted list_channels notify permission_state register_action_types "
                 "register_listener remove_active request_permission show"},
    PluginGrants{"opener", "open_url reveal_item_in_dir"},
    PluginGrants{"path", "basename dirname extname is_absolute join normalize resolve resolve_directory"},
    PluginGrants{"process", "exit restart"},
    PluginGrants{"resources", "close"},
    PluginGrants{"tray",
                 "get_by_id new remove_by_id set_icon set_icon_as_template set_menu set_show_menu_on_left_click "
                 "set_temp_dir_path set_title set_tooltip set_visible"},
    PluginGrants{"webview",
                 "create_webview create_webview_window get_all_webviews internal_toggle_devtools webview_position "
                 "webview_size"},
    PluginGrants{"window",
                 "available_monitors center close create current_monitor cursor_position destroy get_all_windows "
                 "hide inner_position inner_size internal_toggle_maximize is_always_on_top is_closable "
                 "is_decorated is_enabled is_focused is_fullscreen is_maximizable is_maximized is_minimizable "
                 "is_minimized is_resizable is_visible minimize monitor_from_point outer_position outer_size "
                 "primary_monitor request_user_attention scale_factor set_always_on_top set_decorations "
                 "set_enabled set_focus set_max_size set_min_size set_position set_resizable set_shadow set_size "
                 "set_title_bar_style show start_dragging theme title toggle_maximize unminimize"},
};

// Offered by the plug-ins, never granted to any window.
constexpr std::array kRefused{
    PluginGrants{"app",
                 "app_hide app_show default_window_icon fetch_data_store_identifiers remove_data_store set_app_theme "
                 "set_dock_visibility"},
    PluginGrants{"webview",
                 "clear_all_browsing_data print reparent set_webview_auto_resize set_webview_background_color "
                 "set_webview_focus set_webview_position set_webview_size set_webview_zoom webview_close "
                 "webview_hide webview_show"},
    PluginGrants{"window",
                 "maximize unmaximize set_title set_icon set_theme set_fullscreen set_simple_fullscreen set_closable "
                 "set_maximizable set_minimizable set_focusable set_size_constraints set_skip_taskbar "
                 "set_always_on_bottom set_visible_on_all_workspaces set_content_protected set_background_color "
                 "set_effects set_badge_count set_badge_label set_overlay_icon set_progress_bar set_cursor_grab "
                 "set_cursor_icon set_cursor_position set_cursor_visible set_ignore_cursor_events "
                 "start_resize_dragging"},
    PluginGrants{"fs", "copy_file create ftruncate remove rename size truncate write_text_file"},
    PluginGrants{"opener", "open_path"},
    PluginGrants{"updater", "check download install download_and_install"},
    PluginGrants{"global-shortcut", "is_registered register register_all unregister unregister_all"},
};

// Turns each row into full keys: "exit restart" under "process" gives "plugin:process|exit" and
// "plugin:process|restart". These must have the exact form that check() receives.
template <std::size_t N>
std::vector<std::string> expand(const std::array<PluginGrants, N>& table) {
  std::vector<std::string> keys;
  for (const auto& g : table) {
    std::string_view rest = g.commands;
    while (!rest.empty()) {
      auto space = rest.find(' ');
      auto name = rest.substr(0, space);
      // Two blanks in a row give an empty name, which is skipped.
      if (!name.empty()) keys.push_back("plugin:" + std::string(g.plugin) + "|" + std::string(name));
      // The last name has no blank after it. Without this break, npos + 1 would wrap to 0, nothing
      // would be removed and the loop would not end.
      if (space == std::string_view::npos) break;
      rest.remove_prefix(space + 1);
    }
  }
  return keys;
}

std::vector<std::string> standard_grants() { return expand(kGrants); }

// Matches the whole of t against p, by recursion at each star and character by character
// elsewhere. With segments set, "*" stays within one path segment and "**" crosses "/"; without it
// both cross.
bool match_from(std::string_view p, std::string_view t, bool segments) {
  while (!p.empty()) {
    if (p[0] == '*') {
      bool deep = p.size() > 1 && p[1] == '*';
      std::string_view rest = p.substr(deep ? 2 : 1);
      bool crosses = deep || !segments;
      // Try every split point the star may cover.
      for (std::size_t n = 0;; ++n) {
        if (match_from(rest, t.substr(n), segments)) return true;
        // The empty remainder has been tried by now; a larger n would make substr throw.
        if (n >= t.size()) return false;
        // With segments set, "*" on "a/b" fails here at n = 1, as the star may not take the slash.
        if (!crosses && t[n] == '/') return false;
      }
    }
    if (t.empty() || p[0] != t[0]) return false;
    p.remove_prefix(1);
    t.remove_prefix(1);
  }
  // The pattern is used up, so leftover text means no match: "ab" does not match "abc".
  return t.empty();
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text, bool segments) {
  return match_from(pattern, text, segments);
}

// A list for callers to read; check() does not consult it and refuses these keys because they are
// absent from the grants.
std::vector<std::string> CapabilitySet::explicit_refusals() { return expand(kRefused); }

CapabilitySet CapabilitySet::standard() {
  return CapabilitySet(
      {"main", "message-attention-popup", "modal-about", "modal-avatar-picker", "modal-forgot-password",
       "modal-profile-edit", "modal-settings"},
      standard_grants(), {"$APPCACHE", "$APPCACHE/**"}, {"mailto:*", "tel:*", "http://*", "https://*"});
}

CapabilitySet::CapabilitySet(std::vector<std::string> windows, std::vector<std::string> grants,
                             std::vector<std::string> fs_scope, std::vector<std::string> opener_scope)
    : m_windows(std::move(windows)),
      m_grants(grants.begin(), grants.end()),
      m_fs_scope(std::move(fs_scope)),
      m_opener_scope(std::move(opener_scope)) {}

// Three tests in turn: the page's origin, the window's label, then the grant for plug-in keys. On
// "main" with a local page, "plugin:fs|read" passes and "plugin:fs|rename" is denied.
Status CapabilitySet::check(std::string_view window_label, PageOrigin origin, std::string_view key) const {
  auto denied = [&] {
    return make_error(std::string(key) + " not allowed on window \"" + std::string(window_label) +
                      "\": the command is not granted by the window's capabilities");
  };
  // Comes before the label test, so a listed window loses its rights while it shows a page that is
  // not local.
  if (origin != PageOrigin::Local) return denied();
  bool listed = false;
  for (const auto& w : m_windows) listed = listed || w == window_label;
  if (!listed) return denied();
  // The program's own commands go to every window the capability names; plug-in commands need a
  // grant of their own.
  if (key.starts_with("plugin:") && !m_grants.contains(std::string(key))) return denied();
  return Status::success();
}

bool CapabilitySet::fs_allows(std::string_view path, std::string_view app_cache_dir) const {
  if (path.empty() || path.front() != '/' || app_cache_dir.empty()) return false;
  // A path with "." or ".." segments is refused outright rather than resolved here.
  for (std::string_view rest = path; !rest.empty();) {
    auto slash = rest.find('/');
    auto segment = rest.substr(0, slash);
    // Whole segments are compared: "/c/../d" is refused, while a name such as "a..b" passes.
    if (segment == "." || segment == "..") return false;
    // Ends the walk at the last segment; going on would remove npos + 1, that is 0, characters for
    // ever.
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  std::string dir(app_cache_dir);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  for (const auto& pattern : m_fs_scope) {
    std::string resolved = pattern;
    if (resolved.starts_with("$APPCACHE")) resolved.replace(0, 9, dir);
    if (glob_match(resolved, path, true)) return true;
  }
  return false;
}

bool CapabilitySet::opener_allows(std::string_view url) const {
  for (const auto& pattern : m_opener_scope) {
    if (glob_match(pattern, url, false)) return true;
  }
  return false;
}

}  // namespace orvane::shell
