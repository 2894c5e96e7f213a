// The desktop commands' answers over a fake platform: shapes, texts and what reaches the platform.

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "commands/builtin.hpp"
#include "desktop/commands.hpp"
#include "desktop/file_scope.hpp"
#include "shell/bridge_protocol.hpp"

namespace orvane::desktop {
namespace {

using namespace std::chrono_literals;

// Stands in for the platform. The fields set the answers, and a test may change them between two
// commands; the vectors record what arrived, so an empty vector proves that a command stopped
// before it reached the platform.
class FakePort final : public DesktopPort {
 public:
  bool tray = true;
  std::vector<std::string> calls;
  // Three states matter: a usable server as here, a default-constructed one for no server, and
  // nullopt for a probe that has not answered yet.
  std::optional<NotificationServer> server = NotificationServer{true, "fake", {"body"}};
  std::optional<bool> shown = true;
  std::vector<NotificationRequest> notifications;
  // Holds an exit code, an empty optional for a program that ran out of time, or an error for one
  // that could not be started.
  Result<std::optional<int>> program_status = std::optional<int>(0);
  std::vector<std::vector<std::string>> programs;
  std::optional<std::vector<std::string>> settings = std::nullopt;
  // One device is present and one is missing, so a single table of cases can see both answers.
  bool camera = false, microphone = true;
  std::vector<std::string> opened;
  Status fail_title = Status::success();

  bool has_tray() override { return tray; }
  Status set_tray_title(const std::string& t) override {
    // Recorded before the scripted status is returned, so a refused title still shows up in calls.
    calls.push_back("title:" + t);
    return fail_title;
  }
  Status set_tray_tooltip(const std::string& t) override {
    calls.push_back("tooltip:" + t);
    return Status::success();
  }
  Status set_tray_icon_visible(bool v) override {
    calls.push_back(v ? "icon:on" : "icon:off");
    return Status::success();
  }
  Status set_dock_badge(std::int64_t count) override {
    calls.push_back("badge:" + std::to_string(count));
    return Status::success();
  }
  std::optional<NotificationServer> notification_server(std::chrono::milliseconds) override { return server; }
  Result<std::optional<bool>> show_notification(const NotificationRequest& r, std::chrono::milliseconds) override {
    notifications.push_back(r);
    return shown;
  }
  Result<std::optional<int>> run_program(const std::vector<std::string>& argv, std::chrono::milliseconds) override {
    programs.push_back(argv);
    return program_status;
  }
  Status launch_program(const std::vector<std::string>& argv) override {
    // Shares the list with run_program; a test that counts programs sees both kinds of start.
    programs.push_back(argv);
    return Status::success();
  }
  std::optional<std::vector<std::string>> settings_program(SettingsPane) override { return settings; }
  bool media_device_present(MediaKind k) override { return k == MediaKind::Camera ? camera : microphone; }
  Status open_uri(const std::string& uri) override {
    opened.push_back(uri);
    return Status::success();
  }
};

// Builds the builtin and desktop commands in one table and the plugin commands in another, both
// over the same fake port, and sends calls through dispatch as a named window.
class DesktopCommands : public ::testing::Test {
 protected:
  DesktopCommands() : services(port) {
    commands::register_builtin(table);
    register_desktop(table, services);
    // The process id keeps test processes that run at the same time apart. Within one process the
    // tests reuse the name, which works because the destructor removes the directory.
    root = std::filesystem::temp_directory_path() / ("orvane-cmd-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "cache");
    // The scope covers the cache directory but not root itself, so a file directly below root
    // serves as a path outside the scope.
    services.files = std::make_shared<FileScope>(root / "cache");
    services.capabilities = &capabilities;
    install_fs_plugin(plugins, services);
    install_notification_plugin(plugins, services);
    install_opener_plugin(plugins, services);
  }
  ~DesktopCommands() override { std::filesystem::remove_all(root); }

  // Dispatches one command and hands back its answer. A plugin command also gets its arguments a
  // second time under the raw key: {"path": p} becomes {"path": p, key: {"path": p}}. The copy is
  // taken before the key is added, so it does not contain itself.
  Answer call(const CommandTable& t, const std::string& name, Json args, const std::string& label = "main") {
    if (name.starts_with("plugin:")) {
      Json raw = args;
      args[std::string(shell::kPluginRawArgsKey)] = raw;
    }
    std::optional<Answer> answer;
    // The callback writes to a local variable, so the command has to answer before dispatch
    // returns.
    t.dispatch(name, std::move(args), label, [&](Answer a) { answer = std::move(a); }, nullptr);
    EXPECT_TRUE(answer.has_value());
    // A command that stayed silent has already failed the expectation above; the error value lets
    // the test go on without reading an empty optional.
    return answer.value_or(make_error("no answer"));
  }
  Answer cmd(const std::string& name, Json args = Json::object()) { return call(table, name, std::move(args)); }
  // The label names the calling window, which matters for file grants because they belong to one
  // window.
  Answer plug(const std::string& name, Json args, const std::string& label = "main") {
    return call(plugins, name, std::move(args), label);
  }

  // Declared before services, which is constructed from it. The tables come after both, so they
  // are destroyed first.
  FakePort port;
  DesktopServices services;
  shell::CapabilitySet capabilities = shell::CapabilitySet::standard();
  CommandTable table, plugins;
  std::filesystem::path root;
};

// The title is capped while the tooltip keeps the real number: 150 gives "99+" and "150". A
// refused title ends the command with the platform's error before the tooltip is set.
TEST_F(DesktopCommands, TrayCountSetsTitleThenTooltip) {
  EXPECT_EQ(cmd("set_main_tray_unread_count", {{"count", 150}}).value(), Json(nullptr));
  EXPECT_EQ(port.calls, (std::vector<std::string>{"title:99+", "tooltip:Orvane (150 条未读)"}));
  port.calls.clear();
  port.fail_title = make_error("refused");
  auto failed = cmd("set_main_tray_unread_count", {{"count", 3}});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "refused");
  EXPECT_EQ(port.calls, (std::vector<std::string>{"title:3"}));  // the tooltip stays as it was
}

// A missing tray is no error: the commands answer null, just as when they succeed.
TEST_F(DesktopCommands, TrayCommandsWithoutATrayChangeNothing) {
  port.tray = false;
  EXPECT_EQ(cmd("set_main_tray_unread_count", {{"count", 5}}).value(), Json(nullptr));
  EXPECT_EQ(cmd("set_main_tray_icon_visible", {{"visible", false}}).value(), Json(nullptr));
  EXPECT_TRUE(port.calls.empty());
}

TEST_F(DesktopCommands, TrayAndBadgeArgumentsAreChecked) {
  auto missing = cmd("set_main_tray_unread_count");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("missing required key count"), std::string::npos);
  // A fraction is refused for an integer argument, not rounded, and the string "yes" below does
  // not count as a bool.
  EXPECT_FALSE(cmd("set_macos_dock_badge", {{"count", 1.5}}).ok());
  EXPECT_FALSE(cmd("set_main_tray_icon_visible", {{"visible", "yes"}}).ok());
  EXPECT_TRUE(port.calls.empty());
}

// The count goes through uncapped, unlike the tray title: 1234, 0 and -3 reach the platform
// unchanged.
TEST_F(DesktopCommands, DockBadgeAnswersTrue) {
  for (std::int64_t count : {std::int64_t{1234}, std::int64_t{0}, std::int64_t{-3}}) {
    EXPECT_EQ(cmd("set_macos_dock_badge", {{"count", count}}).value(), Json(true));
  }
  EXPECT_EQ(port.calls, (std::vector<std::string>{"badge:1234", "badge:0", "badge:-3"}));
}

TEST_F(DesktopCommands, NotificationsWithAServer) {
  EXPECT_EQ(cmd("can_use_macos_user_notifications").value(), Json(true));
  EXPECT_EQ(cmd("request_macos_notification_permission").value(), Json(true));
  EXPECT_EQ(cmd("get_macos_notification_settings_summary").value()["authorization_status"], "authorized");
  // Title and body arrive trimmed. This call turns the sound off; the next one leaves playSound
  // out and gets the default, true.
  EXPECT_EQ(cmd("show_macos_notification", {{"title", "  Hi "}, {"body", " b "}, {"playSound", false}}).value(),
            Json(true));
  EXPECT_EQ(cmd("show_macos_notification", {{"title", "t"}, {"body", "b"}}).value(), Json(true));
  ASSERT_EQ(port.notifications.size(), 2u);
  EXPECT_EQ(port.notifications[0].title, "Hi");
  EXPECT_EQ(port.notifications[0].body, "b");
  EXPECT_FALSE(port.notifications[0].play_sound);
  EXPECT_TRUE(port.notifications[1].play_sound);
  // Two notifications with different ids, so the second request is not mistaken for the first.
  EXPECT_NE(port.notifications[0].id, port.notifications[1].id);
  // The main thread did not answer in time.
  port.shown = std::nullopt;
  EXPECT_EQ(cmd("show_macos_notification", {{"title", "t"}, {"body", "b"}}).value(), Json(false));
}

// No server is an ordinary answer, false or "unbundled", and nothing is sent to the platform. A
// probe that has not answered yet is told apart only by the summary, which fails with a timeout
// text; the yes-or-no command says false in both cases.
TEST_F(DesktopCommands, NotificationsWithoutAServer) {
  port.server = NotificationServer{};
  EXPECT_EQ(cmd("can_use_macos_user_notifications").value(), Json(false));
  EXPECT_EQ(cmd("request_macos_notification_permission").value(), Json(false));
  EXPECT_EQ(cmd("show_macos_notification", {{"title", "t"}, {"body", "b"}}).value(), Json(false));
  EXPECT_TRUE(port.notifications.empty());
  Json summary = cmd("get_macos_notification_settings_summary").value();
  EXPECT_EQ(summary["available"], false);
  EXPECT_EQ(summary["authorization_status"], "unbundled");
  // The probe has not answered at all.
  port.server = std::nullopt;
  auto late = cmd("get_macos_notification_settings_summary");
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error(), "timed out while reading macOS notification settings");
  EXPECT_EQ(cmd("can_use_macos_user_notifications").value(), Json(false));
}

// The exit code decides the answer: 0 gives true, 1 gives false, and a timeout gives false as
// well. Only a program that could not be started turns into an error, with the platform's text
// passed on unchanged.
TEST_F(DesktopCommands, FallbackNotificationRunsNotifySendWithArguments) {
  EXPECT_EQ(table.runs("show_macos_dev_notification"), Runs::Task);
  EXPECT_EQ(cmd("show_macos_dev_notification", {{"title", " a\"b "}, {"body", "$(x)"}, {"playSound", true}}).value(),
            Json(true));
  ASSERT_EQ(port.programs.size(), 1u);
  EXPECT_EQ(port.programs[0].front(), "notify-send");
  // Title and body are the last two elements of the argument list. Each is an element of its own,
  // so the quote and the $(x) arrive as plain text, with no shell quoting added; the title is
  // trimmed first.
  EXPECT_EQ(port.programs[0][port.programs[0].size() - 2], "a\"b");
  EXPECT_EQ(port.programs[0].back(), "$(x)");
  port.program_status = std::optional<int>(1);
  EXPECT_EQ(cmd("show_macos_dev_notification", {{"title", "t"}, {"body", "b"}}).value(), Json(false));
  port.program_status = std::optional<int>();  // timed out
  EXPECT_EQ(cmd("show_macos_dev_notification", {{"title", "t"}, {"body", "b"}}).value(), Json(false));
  port.program_status = make_error("failed to start notify-send: No such file or directory");
  auto missing = cmd("show_macos_dev_notification", {{"title", "t"}, {"body", "b"}});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "failed to start notify-send: No such file or directory");
}

// Without a settings program the answer is false and nothing is started. The kind is trimmed but
// its case counts: " camera " opens the pane, "Camera" does not.
TEST_F(DesktopCommands, SettingsPanesNeedASettingsProgram) {
  EXPECT_EQ(cmd("open_macos_notification_settings").value(), Json(false));
  EXPECT_EQ(cmd("open_macos_privacy_settings", {{"kind", "camera"}}).value(), Json(false));
  port.settings = std::vector<std::string>{"gnome-control-center", "camera"};
  EXPECT_EQ(cmd("open_macos_privacy_settings", {{"kind", " camera "}}).value(), Json(true));
  EXPECT_EQ(cmd("open_macos_privacy_settings", {{"kind", "Camera"}}).value(), Json(false));
  EXPECT_EQ(cmd("open_macos_notification_settings").value(), Json(true));
  // The " camera " call and the notification call started a program; the refused "Camera" did not.
  EXPECT_EQ(port.programs.size(), 2u);
}

// The answers follow the devices of the fake port: the missing camera is "not_determined" and a
// request for it gives false, while the microphone is "enabled" and gives true. An unknown kind
// still gets an answer, but a kind that is left out is an error. The Windows commands answer
// "unsupported" or false.
TEST_F(DesktopCommands, MediaAndWindowsCommands) {
  struct Case {
    const char* name;
    const char* kind;
    Json answer;
  };
  const Case cases[] = {
      {"get_macos_media_permission_status", " camera ", "not_determined"},
      {"get_macos_media_permission_status", "microphone", "enabled"},
      {"get_macos_media_permission_status", "Camera", "unsupported"},
      {"get_macos_media_permission_status", "x", "unsupported"},
      {"request_macos_media_permission", "microphone", true},
      {"request_macos_media_permission", "camera", false},
      {"request_macos_media_permission", "x", false},
      {"get_windows_privacy_permission_status", "camera", "unsupported"},
      {"open_windows_privacy_settings", "microphone", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.kind);
    EXPECT_EQ(cmd(c.name, {{"kind", c.kind}}).value(), c.answer);
  }
  EXPECT_EQ(cmd("reset_windows_webview_permission_cache").value(), Json(false));
  auto missing = cmd("get_macos_media_permission_status");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("missing required key kind"), std::string::npos);
}

TEST_F(DesktopCommands, FsPluginReadsAndWritesInsideTheScope) {
  std::string inside = (root / "cache" / "f.bin").string();
  // Bytes travel as Base64 text both ways ("AP9B" is 0x00 0xFF 'A').
  auto written = plug("plugin:fs|write_file", {{"path", inside}, {"data", "AP9B"}});
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(plug("plugin:fs|read_file", {{"path", inside}}).value(), Json("AP9B"));
  EXPECT_EQ(plug("plugin:fs|exists", {{"path", inside}}).value(), Json(true));
  // Values that are not Base64 text: arrays of numbers, "abc" with three characters where Base64
  // has groups of four, "A*==" with a character outside the alphabet, and null. The error has to
  // name the argument.
  for (const Json& data : {Json{0, 255, 65}, Json{256}, Json("abc"), Json("A*=="), Json(nullptr)}) {
    SCOPED_TRACE(data.dump());
    auto bad = plug("plugin:fs|write_file", {{"path", inside}, {"data", data}});
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().find("invalid args `data`"), std::string::npos);
  }
  std::string outside = (root / "elsewhere.txt").string();
  auto refused = plug("plugin:fs|write_file", {{"path", outside}, {"data", "AQ=="}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "forbidden path: " + outside);
  // The refusal comes before the file is opened for writing, so not even an empty file appears.
  EXPECT_FALSE(std::filesystem::exists(outside));
  // What a save dialog returned to this window may be written.
  services.files->grant("modal-settings", outside);
  EXPECT_TRUE(plug("plugin:fs|write_file", {{"path", outside}, {"data", "AQ=="}}, "modal-settings").ok());
  // The grant belongs to modal-settings; the main window still cannot reach the same path.
  EXPECT_FALSE(plug("plugin:fs|read_file", {{"path", outside}}, "main").ok());
}

TEST_F(DesktopCommands, FsPluginCapsEveryReadAndKeepsOutOfTheWebViewsCache) {
  // A cache file one byte over the cap, read through the cache scope and as a dialog-granted file.
  std::string big = (root / "cache" / "big.bin").string();
  {
    // The stream lives in an inner block so that it is closed, and the file complete, before the
    // command reads it.
    std::ofstream out(big, std::ios::binary);
    // Seeking to the cap and writing one byte makes a file of exactly cap + 1 bytes without
    // writing the bytes before it.
    out.seekp(static_cast<std::streamoff>(kMaxPageFileBytes));
    out.put('x');
  }
  auto refused = plug("plugin:fs|read_file", {{"path", big}});
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("file too large"), std::string::npos) << refused.error();
  // A grant opens the path but does not lift the size cap.
  services.files->grant("main", big);
  EXPECT_FALSE(plug("plugin:fs|read_file", {{"path", big}}).ok());

  // The web view keeps its disk cache below the cache directory; page script never reaches it.
  std::filesystem::create_directories(root / "cache" / "webview" / "WebKitCache");
  std::string cached = (root / "cache" / "webview" / "WebKitCache" / "record").string();
  std::ofstream(cached) << "someone else's response";
  // The record exists, so the refusal cannot come from a missing file. Asking whether it exists is
  // refused with the same text, which keeps the page from learning what the cache holds.
  for (const char* cmd : {"plugin:fs|read_file", "plugin:fs|exists"}) {
    SCOPED_TRACE(cmd);
    auto answer = plug(cmd, {{"path", cached}});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "forbidden path: " + cached);
  }
  EXPECT_FALSE(plug("plugin:fs|write_file", {{"path", cached}, {"data", "AQ=="}}).ok());
  // Not even through a link that sits in the open part of the cache.
  std::filesystem::create_directory_symlink(root / "cache" / "webview", root / "cache" / "innocent");
  // Taken as text, this path lies in the open part of the cache. It is refused because the link
  // leads into the webview directory, so the check has to look at where a path really ends.
  EXPECT_FALSE(plug("plugin:fs|read_file", {{"path", (root / "cache" / "innocent" / "WebKitCache" / "record").string()}}).ok());
}

TEST_F(DesktopCommands, OpenerOpensWebMailAndTelephoneOnly) {
  EXPECT_TRUE(plug("plugin:opener|open_url", {{"url", "https://a.example/"}}).ok());
  EXPECT_TRUE(plug("plugin:opener|open_url", {{"url", "tel:10086"}}).ok());
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", ""}) {
    SCOPED_TRACE(url);
    auto refused = plug("plugin:opener|open_url", {{"url", url}});
    ASSERT_FALSE(refused.ok());
    // The text repeats the URL as it was given; for the empty one it ends after the space.
    EXPECT_EQ(refused.error(), std::string("Not allowed to open url ") + url);
  }
  // The refused URLs never reached the platform.
  EXPECT_EQ(port.opened, (std::vector<std::string>{"https://a.example/", "tel:10086"}));
  std::string inside = (root / "cache" / "a b.png").string();
  EXPECT_TRUE(plug("plugin:opener|reveal_item_in_dir", {{"path", inside}}).ok());
  // Revealing opens the folder that holds the item, not the item. The picture was never created,
  // so the command does not need it to exist.
  EXPECT_EQ(port.opened.back(), file_uri((root / "cache").string()));
  EXPECT_FALSE(plug("plugin:opener|reveal_item_in_dir", {{"path", "/etc/passwd"}}).ok());
}

TEST_F(DesktopCommands, NotificationPluginFollowsTheServer) {
  EXPECT_EQ(plug("plugin:notification|is_permission_granted", Json::object()).value(), Json(true));
  EXPECT_EQ(plug("plugin:notification|request_permission", Json::object()).value(), Json("granted"));
  EXPECT_TRUE(plug("plugin:notification|notify", {{"options", {{"title", " T "}, {"body", "B"}}}}).ok());
  ASSERT_EQ(port.notifications.size(), 1u);
  EXPECT_EQ(port.notifications[0].title, "T");
  // A title is required; a body alone is refused.
  EXPECT_FALSE(plug("plugin:notification|notify", {{"options", {{"body", "B"}}}}).ok());
  port.server = NotificationServer{};
  EXPECT_EQ(plug("plugin:notification|request_permission", Json::object()).value(), Json("denied"));
  // Without a server this command fails, where show_macos_notification answers false.
  EXPECT_FALSE(plug("plugin:notification|notify", {{"options", {{"title", "T"}}}}).ok());
}

TEST(FileUri, EncodesEverythingOutsideTheUnreservedSet) {
  // Slashes stay because they separate the path's parts. The percent sign becomes %25, so a name
  // that holds one is not read as an escape later.
  EXPECT_EQ(file_uri("/home/u/a b/%#?.txt"), "file:///home/u/a%20b/%25%23%3F.txt");
  // One character gives three escapes, one for each of its UTF-8 bytes.
  EXPECT_EQ(file_uri("/汉"), "file:///%E6%B1%89");
}

}  // namespace
}  // namespace orvane::desktop
