/*
 * Checks when a saved main window size may be restored early, judged from the stored sign-in
 * values. early_restore_size reads them through a lookup callback and gives a size only if the
 * session would sign in automatically and the size itself is usable. The cases start from a
 * complete signed-in store that passes and change a key or two, so a refusal points at that
 * change.
 */
#include "app/size_restore.hpp"

#include <map>

#include <gtest/gtest.h>

namespace orvane::app {
namespace {

using Store = std::map<std::string, std::string, std::less<>>;

// The callback holds a reference, so the store must outlive it. The transparent comparator of
// Store lets find take the string_view without building a string first.
StorageLookup lookup_in(const Store& store) {
  return [&store](std::string_view key) -> std::optional<std::string> {
    auto it = store.find(key);
    if (it == store.end()) return std::nullopt;
    return it->second;
  };
}

// The automatic sign-in user and the active user are both "7", as the rule needs them equal. The
// size has fractions on purpose, for the rounding test.
Store signed_in() {
  return {{"access_token", "a"},         {"refresh_token", "r"},    {"user_sig", "s"},
          {"im_user_id", "u1"},          {"auto_login_enabled", "1"}, {"auto_login_user_id", "7"},
          {"active_user_id", "7"},       {"last_grant_type", "frontendPassword"},
          {"ui_main_window_size_", R"({"width":1200.4,"height":800.5})"}};
}

TEST(SizeRestore, FollowsThePagesAutomaticSignInRule) {
  struct Case {
    const char* name;
    std::map<std::string, std::optional<std::string>> changes;  // nullopt removes the key
    bool default_instance;
    bool restores;
  };
  // Surrounding blanks do not count, so " frontendPassword " and "1 " pass, while a token made
  // only of blanks is as good as missing. An absent or blank grant type is accepted, but another
  // named grant is not. With both user ids gone they no longer differ, yet the answer is still no.
  // A size with a repeated key is refused although both widths would be large enough.
  const Case cases[] = {
      {"password session", {}, true, true},
      {"no grant type", {{"last_grant_type", std::nullopt}}, true, true},
      {"blank grant type", {{"last_grant_type", "  "}}, true, true},
      {"grant type with blanks", {{"last_grant_type", " frontendPassword "}}, true, true},
      {"sms grant", {{"last_grant_type", "frontendSms"}}, true, false},
      {"scan grant", {{"last_grant_type", "frontendScanLogin"}}, true, false},
      {"email grant", {{"last_grant_type", "frontendEmail"}}, true, false},
      {"other instance", {}, false, false},
      {"blank token", {{"access_token", "  "}}, true, false},
      {"no refresh token", {{"refresh_token", std::nullopt}}, true, false},
      {"no user sig", {{"user_sig", std::nullopt}}, true, false},
      {"no chat user", {{"im_user_id", ""}}, true, false},
      {"auto login with blanks", {{"auto_login_enabled", "1 "}}, true, true},
      {"auto login true", {{"auto_login_enabled", "true"}}, true, false},
      {"auto login off", {{"auto_login_enabled", "0"}}, true, false},
      {"other active user", {{"active_user_id", "8"}}, true, false},
      {"no auto user", {{"auto_login_user_id", std::nullopt}, {"active_user_id", std::nullopt}}, true, false},
      {"width too small", {{"ui_main_window_size_", R"({"width":319,"height":800})"}}, true, false},
      {"height missing", {{"ui_main_window_size_", R"({"width":1000})"}}, true, false},
      {"height null", {{"ui_main_window_size_", R"({"width":1000,"height":null})"}}, true, false},
      {"key twice", {{"ui_main_window_size_", R"({"width":1000,"height":800,"width":900})"}}, true, false},
      {"not json", {{"ui_main_window_size_", "1000x800"}}, true, false},
      {"no size", {{"ui_main_window_size_", std::nullopt}}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Store store = signed_in();
    // An empty list leaves the store as it was, so "other instance" fails through the
    // default_instance argument alone.
    for (const auto& [key, value] : c.changes) {
      if (value) {
        store[key] = *value;
      } else {
        store.erase(key);
      }
    }
    auto size = early_restore_size(lookup_in(store), c.default_instance);
    EXPECT_EQ(size.has_value(), c.restores);
  }
}

TEST(SizeRestore, RoundsHalvesAwayFromZero) {
  Store store = signed_in();
  auto size = early_restore_size(lookup_in(store), true);
  ASSERT_TRUE(size);
  // 1200.4 goes down to 1200, while 800.5 lies exactly halfway and goes up to 801.
  EXPECT_EQ(size->width, 1200);
  EXPECT_EQ(size->height, 801);
  // 320 is the smallest side accepted, one more than the 319 refused above, and unknown members do
  // not spoil the value.
  auto exact = parse_persisted_window_size(R"({"width":320,"height":320,"extra":"x"})");
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->width, 320);
}

TEST(SizeRestore, AFailingStoreCountsAsAbsent) {
  // An exception from the lookup must not reach the caller, and a default-constructed lookup must
  // also give no size.
  StorageLookup failing = [](std::string_view) -> std::optional<std::string> { throw std::runtime_error("db"); };
  EXPECT_FALSE(early_restore_size(failing, true));
  EXPECT_FALSE(early_restore_size(StorageLookup{}, true));
}

}  // namespace
}  // namespace orvane::app
