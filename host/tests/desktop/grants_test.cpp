// The capability set as the desktop relies on it: which window may call which plug-in command, from
// which kind of page, and the opener's scope.

#include <gtest/gtest.h>

#include "desktop/commands.hpp"
#include "shell/capabilities.hpp"

namespace orvane::desktop {
namespace {

using shell::CapabilitySet;
using shell::PageOrigin;

// The labels that the loops below run over. The two agreement windows are left out because they
// hold no grants; the first table covers them.
const char* const kWindows[] = {"main",          "message-attention-popup", "modal-about", "modal-avatar-picker",
                                "modal-forgot-password", "modal-profile-edit",      "modal-settings"};

// Grants are per command, not per plug-in: the same window may call toggle_maximize but not
// maximize, and main may call write_file but not write_text_file. A key that nothing lists, such
// as "plugin:nonexistent|anything", is refused too.
TEST(Grants, LabelOriginAndCommand) {
  struct Case {
    const char* label;
    PageOrigin origin;
    const char* key;
    bool allowed;
  };
  // The last two rows differ only in the label, both with a local origin, so the refusal for
  // modal-privacyAgreement comes from its label and not from the kind of page it shows.
  const Case cases[] = {
      {"modal-settings", PageOrigin::Local, "plugin:window|toggle_maximize", true},
      {"modal-settings", PageOrigin::Local, "plugin:window|maximize", false},
      {"modal-settings", PageOrigin::Local, "plugin:window|unmaximize", false},
      {"modal-settings", PageOrigin::Local, "plugin:window|set_size", true},
      {"message-attention-popup", PageOrigin::Local, "plugin:window|set_position", true},
      {"modal-about", PageOrigin::Local, "plugin:opener|open_url", true},
      {"modal-avatar-picker", PageOrigin::Local, "plugin:dialog|open", true},
      {"modal-profile-edit", PageOrigin::Local, "plugin:fs|read_file", true},
      {"modal-forgot-password", PageOrigin::Local, "plugin:notification|notify", true},
      {"main", PageOrigin::Local, "plugin:dialog|save", true},
      {"main", PageOrigin::Local, "plugin:fs|write_file", true},
      {"main", PageOrigin::Local, "plugin:fs|remove", false},
      {"main", PageOrigin::Local, "plugin:fs|write_text_file", false},
      {"main", PageOrigin::Local, "plugin:opener|open_path", false},
      {"main", PageOrigin::Local, "plugin:updater|install", false},
      {"main", PageOrigin::Local, "plugin:window|set_badge_count", false},
      {"main", PageOrigin::Local, "plugin:nonexistent|anything", false},
      {"modal-privacyAgreement", PageOrigin::Local, "plugin:window|close", false},
      {"modal-serviceAgreement", PageOrigin::Remote, "plugin:window|close", false},
      // The agreement windows show remote pages: not even the program's own commands.
      {"modal-privacyAgreement", PageOrigin::Local, "set_main_tray_unread_count", false},
      {"main", PageOrigin::Local, "set_main_tray_unread_count", true},
  };
  CapabilitySet set = CapabilitySet::standard();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + c.key);
    EXPECT_EQ(set.allows(c.label, c.origin, c.key), c.allowed);
  }
}

TEST(Grants, EveryListedWindowHasTheSameGrants) {
  CapabilitySet set = CapabilitySet::standard();
  for (const char* window : kWindows) {
    SCOPED_TRACE(window);
    // One command from each of six plug-ins. A new window label that is to have the common grants
    // belongs in kWindows, so that a grant it lacks shows up here under its name.
    for (const char* key : {"plugin:window|toggle_maximize", "plugin:event|emit_to", "plugin:process|exit",
                            "plugin:path|resolve_directory", "plugin:log|log", "plugin:app|version"}) {
      EXPECT_TRUE(set.allows(window, PageOrigin::Local, key)) << key;
    }
  }
}

TEST(Grants, ARemotePageIsRefusedEverything) {
  CapabilitySet set = CapabilitySet::standard();
  // Some of these keys are allowed to local pages in the first table, for example read_file in
  // modal-profile-edit and open_url in modal-about. Here only the origin differs, so it must be
  // enough to refuse by itself.
  std::vector<std::string> keys = {"plugin:window|show", "plugin:fs|read_file", "plugin:opener|open_url",
                                   "plugin:dialog|message", "plugin:event|emit", "plugin:process|exit"};
  for (const char* window : kWindows) {
    for (const auto& key : keys) {
      SCOPED_TRACE(std::string(window) + " " + key);
      EXPECT_FALSE(set.allows(window, PageOrigin::Remote, key));
    }
  }
}

TEST(Grants, ExplicitRefusalsAreRefusedInEveryWindow) {
  CapabilitySet set = CapabilitySet::standard();
  auto refused = CapabilitySet::explicit_refusals();
  // The lower bound keeps the loop from passing without checking anything if the list came back
  // empty or much shortened.
  EXPECT_GE(refused.size(), 60u);
  for (const auto& key : refused) {
    for (const char* window : kWindows) {
      SCOPED_TRACE(std::string(window) + " " + key);
      Status status = set.check(window, PageOrigin::Local, key);
      // Stops the test before error() is read from a status that holds none.
      ASSERT_FALSE(status.ok());
      EXPECT_NE(status.error().find("not allowed"), std::string::npos);
    }
  }
}

TEST(OpenerScope, WebMailAndTelephoneOnly) {
  CapabilitySet set = CapabilitySet::standard();
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://a.example/p?q=1", true},
      {"http://a.example", true},
      {"mailto:x@a.example", true},
      {"tel:+86-10-0000", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"app://localhost/index.html", false},
      {"HTTPS://a.example", false},
      {"https://a.example/\nx", false},
      {"https://a.example/ x", false},
      {" https://a.example", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(opener_url_allowed(set, c.url), c.allowed);
  }
}

}  // namespace
}  // namespace orvane::desktop
