#pragma once
// Which commands page script may invoke, from which windows, and on which paths and URLs. The
// program's own commands go to the listed windows while they show a page of the app itself; platform
// plug-in commands ("plugin:<plug-in>|<command>") need a grant besides. Anything else is refused with
// a permission error: a window the capability does not name (a remote page's window, a label added
// later) calls nothing.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/result.hpp"

namespace orvane::shell {

enum class PageOrigin { Local, Remote };

class CapabilitySet {
 public:
  // The program's one capability: its windows, the granted command keys and the global scopes.
  static CapabilitySet standard();

  CapabilitySet(std::vector<std::string> windows, std::vector<std::string> grants,
                std::vector<std::string> fs_scope, std::vector<std::string> opener_scope);

  // Allowed or the permission error for this invocation. Keys that do not begin with "plugin:" are
  // the program's own commands: allowed for every listed window showing a local page.
  Status check(std::string_view window_label, PageOrigin origin, std::string_view command_key) const;
  bool allows(std::string_view window_label, PageOrigin origin, std::string_view command_key) const {
    return check(window_label, origin, command_key).ok();
  }

  // Commands the plug-ins offer that the program deliberately leaves ungranted (maximising goes
  // through toggle_maximize, the dock badge and updates through the program's own commands, ...).
  // Nothing in the grant list may name one of them; check() refuses them like any ungranted key.
  static std::vector<std::string> explicit_refusals();

  const std::vector<std::string>& windows() const { return m_windows; }
  std::size_t grant_count() const { return m_grants.size(); }

  // Scope patterns: "$APPCACHE" stands for the app cache directory; `*` is one path segment (or any
  // text in a URL), `**` any depth.
  const std::vector<std::string>& fs_scope() const { return m_fs_scope; }
  const std::vector<std::string>& opener_scope() const { return m_opener_scope; }

  // True when `path` (absolute, already normalised: no "." or ".." segments) lies inside the fs
  // scope with "$APPCACHE" replaced by `app_cache_dir`.
  bool fs_allows(std::string_view path, std::string_view app_cache_dir) const;
  bool opener_allows(std::string_view url) const;

 private:
  std::vector<std::string> m_windows;
  std::unordered_set<std::string> m_grants;
  std::vector<std::string> m_fs_scope;
  std::vector<std::string> m_opener_scope;
};

// Glob matching of scope patterns. With `segments` true, `*` stops at "/" and `**` crosses it; with
// `segments` false (URLs), `*` matches any text.
bool glob_match(std::string_view pattern, std::string_view text, bool segments);

}  // namespace orvane::shell
