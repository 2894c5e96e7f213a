/*
 * Checks the command bodies that register_builtin supplies. Each row of the table is dispatched on
 * a fresh call, and its answer is compared either as a JSON value or as an exact error text.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "commands/builtin.hpp"
#include "core/command.hpp"

namespace orvane {
namespace {

struct BodyCase {
  const char* name;
  const char* args;
  bool ok;
  const char* expected;  // JSON of the value, or the error text
};

// Passes an empty runner, so it suits only commands that answer before dispatch returns. The
// callback writes to a local variable, and a command that stays silent shows up as "<no answer>".
Answer call(const CommandTable& table, const std::string& name, const Json& args) {
  std::optional<Answer> answer;
  table.dispatch(name, args, "main", [&](Answer a) { answer.emplace(std::move(a)); }, {});
  if (!answer) return make_error("<no answer>");
  return std::move(*answer);
}

TEST(BuiltinBodies, AnswerTheirFixedValuesAndLeaveEveryOtherCommandToItsArea) {
  CommandTable table;
  // The payload given here must come back unchanged from load_runtime_secret_payload.
  commands::register_builtin(table, "0123456789abcdef");
  const BodyCase cases[] = {
      {"get_windows_privacy_permission_status", R"({"kind":"camera"})", true, R"("unsupported")"},
      {"get_windows_privacy_permission_status", R"({"kind":""})", true, R"("unsupported")"},
      {"get_windows_privacy_permission_status", "{}", false,
       "invalid args `kind` for command `get_windows_privacy_permission_status`: command "
       "get_windows_privacy_permission_status missing required key kind"},
      {"open_windows_privacy_settings", R"({"kind":"microphone"})", true, "false"},
      {"open_windows_privacy_settings", R"({"kind":1})", false,
       "invalid args `kind` for command `open_windows_privacy_settings`: invalid type: integer `1`, expected a "
       "string"},
      {"reset_windows_webview_permission_cache", "{}", true, "false"},
      {"apply_windows_rounded_corners", "{}", true, "null"},
      {"load_runtime_secret_payload", "{}", true, R"("0123456789abcdef")"},
      // No stand-in answers for an area's command: the app registers the area's own body.
      {"set_main_tray_unread_count", R"({"count":3})", false, "Command set_main_tray_unread_count not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.args);
    Answer answer = call(table, c.name, Json::parse(c.args));
    EXPECT_EQ(answer.ok(), c.ok);
    // A wrong outcome is already reported by the check above; the two branches keep value() and
    // error() from being read on the wrong kind of answer.
    if (c.ok && answer.ok()) {
      // Both sides are compared as JSON, so the expected text "null" means the null value and not
      // a string.
      EXPECT_EQ(answer.value(), Json::parse(c.expected));
    } else if (!c.ok && !answer.ok()) {
      EXPECT_EQ(answer.error(), c.expected);
    }
  }
}

}  // namespace
}  // namespace orvane
