/*
 * Tests the permission table that decides what a window may call. A check combines three things:
 * the window's label, whether its page is local or remote, and the command key; the standard set
 * answers with success or an error. Two further scopes limit the arguments of permitted commands,
 * one to file paths and one to addresses handed to the opener. The last test covers the wildcard
 * matching by itself.
 */
#include "shell/capabilities.hpp"

#include <gtest/gtest.h>

namespace orvane::shell {
namespace {

TEST(Capabilities, HoldsTheResolvedGrants) {
  CapabilitySet set = CapabilitySet::standard();
  // These totals are a guard against unnoticed changes: adding or removing a grant or a window
  // must be matched here.
  EXPECT_EQ(set.grant_count(), 157u);
  EXPECT_EQ(set.windows().size(), 7u);
}

struct CheckCase {
  const char* window;
  PageOrigin origin;
  const char* key;
  bool allowed;
};

TEST(Capabilities, ChecksWindowOriginAndKey) {
  // Many rows come in pairs that differ in one part, so a wrong result points to that part: main
  // may call toggle_maximize but not maximize, and read_file but not write_text_file. A prefix
  // such as plugin: with nothing after it grants nothing.
  const CheckCase cases[] = {
      {"modal-settings", PageOrigin::Local, "plugin:window|set_size", true},
      {"modal-privacyAgreement", PageOrigin::Local, "plugin:window|set_size", false},
      {"modal-serviceAgreement", PageOrigin::Local, "plugin:event|emit", false},
      {"main", PageOrigin::Local, "plugin:window|maximize", false},
      {"main", PageOrigin::Local, "plugin:window|toggle_maximize", true},
      {"main", PageOrigin::Local, "plugin:updater|check", false},
      {"modal-settings", PageOrigin::Local, "plugin:updater|check", false},
      {"main", PageOrigin::Local, "plugin:fs|write_text_file", false},
      {"main", PageOrigin::Local, "plugin:fs|read_file", true},
      {"main", PageOrigin::Local, "plugin:opener|open_path", false},
      {"main", PageOrigin::Local, "plugin:opener|open_url", true},
      {"main", PageOrigin::Local, "plugin:process|exit", true},
      {"main", PageOrigin::Local, "plugin:app|version", true},
      {"main", PageOrigin::Local, "plugin:global-shortcut|register", false},
      // The program's own commands go to the listed windows only, and only for local pages: a window
      // made for a remote page, or a label nobody listed, calls nothing.
      {"main", PageOrigin::Local, "get_app_instance_profile", true},
      {"message-attention-popup", PageOrigin::Local, "set_main_tray_unread_count", true},
      {"modal-new-label", PageOrigin::Local, "get_app_instance_profile", false},
      {"modal-privacyAgreement", PageOrigin::Local, "set_auth_storage_value", false},
      {"main", PageOrigin::Remote, "list_remembered_accounts", false},
      {"modal-new-label", PageOrigin::Local, "plugin:window|show", false},
      // A remote page gets no plug-in command, even in a listed window.
      {"main", PageOrigin::Remote, "plugin:window|show", false},
      // Labels are exact names; keys are compared byte for byte.
      {"Main", PageOrigin::Local, "plugin:window|show", false},
      {"main ", PageOrigin::Local, "plugin:window|show", false},
      {"main", PageOrigin::Local, "plugin:window|Show", false},
      {"main", PageOrigin::Local, "plugin:window|", false},
      {"main", PageOrigin::Local, "plugin:", false},
  };
  CapabilitySet set = CapabilitySet::standard();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " " + c.key);
    Status status = set.check(c.window, c.origin, c.key);
    EXPECT_EQ(status.ok(), c.allowed);
    if (!c.allowed) {
      // A refusal has to name the key, so that a denied call can be traced to the missing grant.
      EXPECT_NE(status.error().find(c.key), std::string::npos);
    }
  }
}

TEST(Capabilities, FileScopeIsTheAppCacheDirectory) {
  CapabilitySet set = CapabilitySet::standard();
  const std::string cache = "/home/u/.cache/com.zarn.orvane.desktop";
  // The directory itself and what lies below it pass, but a longer name that merely starts the
  // same, ending in -other, does not. Paths with . or .. segments are refused outright, even /./x,
  // which would stay inside.
  const std::pair<std::string, bool> cases[] = {
      {cache, true},
      {cache + "/emoji/pack/a.png", true},
      {cache + "/a", true},
      {"/home/u/.local/share/com.zarn.orvane.desktop/remembered_accounts.sqlite3", false},
      {cache + "/../../.ssh/id_rsa", false},
      {cache + "/./x", false},
      {cache + "-other/x", false},
      {"relative/path", false},
      {"", false},
  };
  for (const auto& [path, allowed] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(set.fs_allows(path, cache), allowed);
  }
}

TEST(Capabilities, OpenerScopeIsWebMailAndPhone) {
  CapabilitySet set = CapabilitySet::standard();
  // The scheme is compared by case, so HTTPS in capitals is refused although it means the same to
  // a browser. An empty string matches no pattern.
  const std::pair<const char*, bool> cases[] = {
      {"https://example.com/a?b=1", true}, {"http://example.com", true},  {"mailto:a@b.c", true},
      {"tel:+8612345", true},               {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
      {"HTTPS://example.com", false},       {"ftp://example.com", false},  {"", false},
  };
  for (const auto& [url, allowed] : cases) {
    SCOPED_TRACE(url);
    EXPECT_EQ(set.opener_allows(url), allowed);
  }
}

TEST(Capabilities, GlobSegments) {
  EXPECT_TRUE(glob_match("/a/*", "/a/b", true));
  EXPECT_FALSE(glob_match("/a/*", "/a/b/c", true));
  EXPECT_TRUE(glob_match("/a/**", "/a/b/c", true));
  EXPECT_TRUE(glob_match("http://*", "http://x/y/z", false));
}

}  // namespace
}  // namespace orvane::shell
