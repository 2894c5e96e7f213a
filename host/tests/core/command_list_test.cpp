/*
 * Tests the command list and the dispatch built on it. For the list, a recorder is registered for
 * each declared command; it notes the arguments it receives, so a test can tell a refused call
 * from one that reached its body and see what was read. Other tests define small commands by hand
 * to check registration, the use of the runner, exceptions and overlapping tasks. Replies come
 * through callbacks that write to local variables, so worker threads are joined before those are
 * read.
 */
#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/command.hpp"
#include "core/command_list.hpp"

namespace orvane {
namespace {

// Starts out as a failure, so a call that is never answered cannot pass for a success.
struct Answered {
  bool ok = false;
  Json value;
  std::string error;
};

// Dispatches one call and waits for its answer; task bodies run on a thread of their own, like the
// worker pool would run them.
Answered call(const CommandTable& table, const std::string& name, const Json& args,
              const std::string& window = "main") {
  std::optional<Answer> answer;
  std::vector<std::thread> workers;
  table.dispatch(
      name, args, window, [&](Answer a) { answer.emplace(std::move(a)); },
      [&](std::function<void()> task) { workers.emplace_back(std::move(task)); });
  // Joining comes before the answer is read: a task writes it from its own thread, and the
  // callback refers to locals of this function.
  for (auto& w : workers) w.join();
  Answered out;
  if (!answer) {
    out.error = "<no answer>";
    return out;
  }
  out.ok = answer->ok();
  if (out.ok) {
    out.value = answer->value();
  } else {
    out.error = answer->error();
  }
  return out;
}

// Bodies that record the values the list read for them, one per listed command: they show what a
// real body receives. Built from the declared types, so they register through the list like the
// real bodies do.
using Calls = std::vector<std::pair<std::string, Json>>;

// One overload for each kind of value a command can declare. A new kind needs one here too, or its
// recorder may not compile.
Json as_json(const std::string& v) { return v; }
Json as_json(bool v) { return v; }
Json as_json(std::int64_t v) { return v; }
Json as_json(const Json& v) { return v; }
// A channel is a live object without a JSON form, so a fixed marker stands for it.
Json as_json(const std::shared_ptr<Channel>&) { return Json{{"channel", true}}; }
// Has to stay below the plain overloads: for types such as bool, the call inside finds only
// functions declared before this template.
template <class T>
Json as_json(const std::optional<T>& v) {
  return v ? as_json(*v) : Json();
}

// The default argument fetches the declared value types as a tuple, and the specialization below
// unpacks them into T. Recorder<I> is therefore all a caller has to write.
template <std::size_t Index, class Values = command_list_detail::DeclaredValues<Index>>
struct Recorder;
template <std::size_t Index, class... T>
struct Recorder<Index, std::tuple<T...>> {
  // Not owned. Copies of a recorder all write to the same log, which has to outlive the table that
  // holds them.
  Calls* calls;
  // The parameter list is the declared one, so a recorder takes exactly what a real body for this
  // command would take.
  Answer operator()(T... values) const {
    const CommandSpec& spec = command_specs()[Index];
    Json read = Json::object();
    // The fold below runs from left to right, so i moves along with the values and pairs the first
    // value with the first declared key, and so on.
    std::size_t i = 0;
    ((read[std::string(spec.param(i++).key)] = as_json(values)), ...);
    // Absent optionals read as nothing, like the page leaving the key out.
    for (auto it = read.begin(); it != read.end();) it = it->is_null() ? read.erase(it) : std::next(it);
    calls->emplace_back(std::string(spec.name), read);
    // A value of its own, so the command succeeds without pretending to do its work.
    return Json("ran");
  }
};

// Expands to one define_at call for each index, because the index is a template argument and a
// loop variable could not supply it.
template <std::size_t... I>
void define_recorders(CommandTable& table, Calls& calls, std::index_sequence<I...>) {
  (command_list_detail::define_at<I>(table, Recorder<I>{&calls}), ...);
}

// The recorders keep the address of calls, so an object of this type must stay where it was built
// while its table is in use.
struct RecordingTable {
  CommandTable table;
  Calls calls;
  // The number of commands is a constant expression, so a command added to the list gets its
  // recorder without a change here.
  RecordingTable() { define_recorders(table, calls, std::make_index_sequence<command_specs().size()>()); }
};

// Exactly one of expected_error and expected_read is set: a call is either refused with that text
// or reaches the body with those arguments.
struct DispatchCase {
  const char* what;
  const char* name;
  const char* args;            // JSON text
  const char* expected_error;  // nullptr: the body runs
  const char* expected_read;   // the arguments the body read, when it runs
};

TEST(CommandList, NamesAndArgumentsAreReadAsTheListSays) {
  // Integers are tested at the edge: 9223372036854775808 is one above the largest int64 and is
  // refused, while -9223372036854775808 is the smallest and is read. 1e3 is refused although its
  // value is whole, since JSON parsing makes it a floating-point number. The cache_emoji_asset row
  // lacks userId and has a packId of the wrong type; only userId is named, as checking stops at
  // the first bad argument.
  const DispatchCase cases[] = {
      {"unknown name", "no_such_command", "{}", "Command no_such_command not found", nullptr},
      {"known name in other case", "Bring_Window_To_Front", R"({"label":"main"})",
       "Command Bring_Window_To_Front not found", nullptr},
      {"empty name", "", "{}", "Command  not found", nullptr},
      {"plug-in name is not ours", "plugin:window|show", "{}", "Command plugin:window|show not found", nullptr},
      {"missing required key", "bring_window_to_front", "{}",
       "invalid args `label` for command `bring_window_to_front`: command bring_window_to_front missing "
       "required key label",
       nullptr},
      {"arguments not an object", "bring_window_to_front", "null",
       "invalid args `label` for command `bring_window_to_front`: command bring_window_to_front missing "
       "required key label",
       nullptr},
      {"fraction for an integer", "set_main_tray_unread_count", R"({"count":3.5})",
       "invalid args `count` for command `set_main_tray_unread_count`: invalid type: floating point `3.5`, "
       "expected i64",
       nullptr},
      {"integer beyond int64", "set_macos_dock_badge", R"({"count":9223372036854775808})",
       "invalid args `count` for command `set_macos_dock_badge`: invalid value: integer `9223372036854775808`, "
       "expected i64",
       nullptr},
      {"exponent form is not an integer", "set_macos_dock_badge", R"({"count":1e3})",
       "invalid args `count` for command `set_macos_dock_badge`: invalid type: floating point `1000.0`, "
       "expected i64",
       nullptr},
      {"int64 bounds are integers", "set_macos_dock_badge", R"({"count":-9223372036854775808})", nullptr,
       R"({"count":-9223372036854775808})"},
      {"string for a boolean", "set_main_tray_icon_visible", R"({"visible":"true"})",
       "invalid args `visible` for command `set_main_tray_icon_visible`: invalid type: string \"true\", "
       "expected a boolean",
       nullptr},
      {"null for a required string", "frontend_debug_log", R"({"message":null})",
       "invalid args `message` for command `frontend_debug_log`: invalid type: null, expected a string", nullptr},
      {"optional absent", "show_macos_notification", R"({"title":"t","body":"b"})", nullptr,
       R"({"title":"t","body":"b"})"},
      {"optional null reads as absent", "show_macos_notification", R"({"title":"t","body":"b","playSound":null})",
       nullptr, R"({"title":"t","body":"b"})"},
      {"optional of the wrong type", "show_macos_dev_notification", R"({"title":"t","body":"b","playSound":1})",
       "invalid args `playSound` for command `show_macos_dev_notification`: invalid type: integer `1`, expected "
       "a boolean",
       nullptr},
      {"first bad argument wins", "cache_emoji_asset", R"({"packId":5})",
       "invalid args `userId` for command `cache_emoji_asset`: command cache_emoji_asset missing required key "
       "userId",
       nullptr},
      {"argument error of a task is answered", "fetch_url_preview_meta", R"({"url":1})",
       "invalid args `url` for command `fetch_url_preview_meta`: invalid type: integer `1`, expected a string",
       nullptr},
      {"record must be an object", "upsert_remembered_account", R"({"record":"x"})",
       "invalid args `record` for command `upsert_remembered_account`: invalid type: string \"x\", expected a "
       "record",
       nullptr},
      {"channel without a shell channel", "desktop_update_install", R"({"onEvent":{"__channel__":3}})",
       "invalid args `onEvent` for command `desktop_update_install`: unknown channel handle", nullptr},
      {"extra keys are ignored", "remove_auth_storage_key", R"({"key":"a","other":[1,2]})", nullptr, R"({"key":"a"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new table for each case keeps calls from earlier cases out of the count.
    RecordingTable recording;
    Answered answer = call(recording.table, c.name, Json::parse(c.args));
    if (c.expected_error != nullptr) {
      EXPECT_FALSE(answer.ok);
      EXPECT_EQ(answer.error, c.expected_error);
      // Nothing of a body runs on an unknown name or a bad argument.
      EXPECT_TRUE(recording.calls.empty());
    } else {
      EXPECT_TRUE(answer.ok) << answer.error;
      // Stops here when nothing was recorded, since the next lines read element 0.
      ASSERT_EQ(recording.calls.size(), 1U);
      EXPECT_EQ(recording.calls[0].first, c.name);
      // Compared as JSON, so the order of the keys has no effect. Extra keys in the request must
      // not appear here.
      EXPECT_EQ(recording.calls[0].second, Json::parse(c.expected_read));
    }
  }
}

TEST(CommandList, NamesAreUniqueAndEachKeyIsDeclaredOnce) {
  std::set<std::string_view> names;
  for (const auto& spec : command_specs()) {
    SCOPED_TRACE(spec.name);
    // insert reports false in second when the name is already present, which makes a duplicate
    // fail at the command it belongs to.
    EXPECT_TRUE(names.insert(spec.name).second);
    std::set<std::string_view> keys;
    for (const auto& param : spec.params()) EXPECT_TRUE(keys.insert(param.key).second) << param.key;
  }
  // Lookup distinguishes upper and lower case.
  EXPECT_NE(find_command("get_app_instance_profile"), nullptr);
  EXPECT_EQ(find_command("Get_App_Instance_Profile"), nullptr);
}

// An empty object passes the list's own check for a record, so the refusal comes from the body. It
// must still read like an error from the list, with the argument and the command named in front.
TEST(CommandList, ARecordBodyRefusesABadFieldInTheInvalidArgsForm) {
  CommandTable table;
  define_command<"upsert_remembered_account">(table, [](const Json& record) -> Answer {
    if (!record.contains("account")) reject_argument("record", "missing field `account`");
    return Json(nullptr);
  });
  EXPECT_EQ(call(table, "upsert_remembered_account", Json{{"record", Json::object()}}).error,
            "invalid args `record` for command `upsert_remembered_account`: missing field `account`");
  EXPECT_TRUE(call(table, "upsert_remembered_account", Json{{"record", {{"account", "a"}}}}).ok);
}

TEST(CommandTable, ACommandIsDefinedOnlyOnce) {
  CommandTable table;
  table.define("once", Runs::InPlace, [](Invocation&) -> Answer { return Json(1); });
  // The second definition differs in both result and kind, so the two checks after it show that
  // the failed attempt has replaced neither.
  EXPECT_THROW(table.define("once", Runs::Task, [](Invocation&) -> Answer { return Json(2); }), std::logic_error);
  EXPECT_EQ(call(table, "once", Json::object()).value, Json(1));
  EXPECT_EQ(table.runs("once"), Runs::InPlace);
}

TEST(Dispatch, TaskBodiesRunThroughTheRunnerAndInPlaceBodiesDoNot) {
  CommandTable table;
  table.define("slow", Runs::Task, [](Invocation&) -> Answer { return Json(1); });
  table.define("quick", Runs::InPlace, [](Invocation&) -> Answer { return Json(2); });
  // The runner only stores tasks, which lets the test look at the state between dispatch and
  // execution.
  std::vector<std::function<void()>> queued;
  std::vector<Answer> answers;
  auto runner = [&](std::function<void()> t) { queued.push_back(std::move(t)); };
  table.dispatch(
      "quick", Json::object(), "main", [&](Answer a) { answers.push_back(std::move(a)); }, runner);
  ASSERT_EQ(answers.size(), 1U);
  EXPECT_TRUE(queued.empty());
  // A task with bad arguments still answers only from the task.
  table.dispatch(
      "slow", Json::object(), "main", [&](Answer a) { answers.push_back(std::move(a)); }, runner);
  // Still one answer: the slow command is waiting in the queue and has not replied.
  EXPECT_EQ(answers.size(), 1U);
  ASSERT_EQ(queued.size(), 1U);
  // Runs the task on this thread, so its answer is there as soon as the call returns.
  queued[0]();
  ASSERT_EQ(answers.size(), 2U);
  EXPECT_EQ(answers[1].value(), Json(1));
}

// A thrown exception is wrapped with the command's name, while an error returned by the body
// arrives word for word.
TEST(Dispatch, ThrownExceptionsBecomeErrorAnswers) {
  CommandTable table;
  table.define("throws", Runs::InPlace, [](Invocation&) -> Answer { throw std::runtime_error("boom"); });
  table.define("fails", Runs::InPlace, [](Invocation&) -> Answer { return make_error("lock close behavior failed"); });
  EXPECT_EQ(call(table, "throws", Json::object()).error, "command throws failed: boom");
  EXPECT_EQ(call(table, "fails", Json::object()).error, "lock close behavior failed");
}

TEST(Dispatch, OverlappingTasksAreEachAnswered) {
  CommandTable table;
  table.define("echo", Runs::Task, [](Invocation& inv) -> Answer { return Json(inv.args.string("url")); });
  std::vector<std::thread> workers;
  // Atomic because both worker threads may count at the same time.
  std::atomic<int> answered{0};
  // Sized in advance, so each thread writes to an element of its own and the vector never moves
  // its storage.
  std::vector<std::string> seen(2);
  for (int i = 0; i < 2; ++i) {
    table.dispatch(
        "echo", Json{{"url", std::to_string(i)}}, "main",
        [&, i](Answer a) {
          seen[static_cast<std::size_t>(i)] = a.value().get<std::string>();
          ++answered;
        },
        [&](std::function<void()> t) { workers.emplace_back(std::move(t)); });
  }
  // Both threads must have ended before the count and the slots are read.
  for (auto& w : workers) w.join();
  EXPECT_EQ(answered.load(), 2);
  EXPECT_EQ(seen[0], "0");
  EXPECT_EQ(seen[1], "1");
}

}  // namespace
}  // namespace orvane
