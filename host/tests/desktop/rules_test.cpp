// Tray texts, media kinds, notification texts and identifiers, and the link rule.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <tuple>

#include "desktop/media.hpp"
#include "desktop/notification.hpp"
#include "desktop/programs.hpp"
#include "desktop/tray_text.hpp"
#include "shell/desktop/link_rules.hpp"
#include "shell/desktop/save_name.hpp"

namespace orvane::desktop {
namespace {

// The title has room for little, so it stops at "99+" from 100 upwards, while the tooltip keeps
// the full number: 150 gives "99+" and "150 条未读". Zero and negative counts read as nothing unread.
TEST(TrayText, TitleAndTooltipFollowTheCount) {
  struct Case {
    std::int64_t count;
    const char* title;
    const char* tooltip;
  };
  // The two extremes guard the arithmetic: INT64_MIN has no positive counterpart, so negating it
  // would overflow, and adding one to INT64_MAX would do the same.
  const Case cases[] = {
      {0, "", "Orvane"},
      {-5, "", "Orvane"},
      {INT64_MIN, "", "Orvane"},
      {1, "1", "Orvane (1 条未读)"},
      {7, "7", "Orvane (7 条未读)"},
      {99, "99", "Orvane (99 条未读)"},
      {100, "99+", "Orvane (100 条未读)"},
      {150, "99+", "Orvane (150 条未读)"},
      {INT64_MAX, "99+", "Orvane (9223372036854775807 条未读)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(tray_title(c.count), c.title);
    EXPECT_EQ(tray_tooltip(c.count), c.tooltip);
  }
}

// Trimming covers Unicode blanks as well as ASCII ones: U+3000 and U+00A0 around "camera" are
// dropped. Case is not folded and inner blanks stay, so "Camera" and "cam era" match no kind.
TEST(MediaKind, IsTrimmedThenComparedExactly) {
  struct Case {
    const char* raw;
    std::optional<MediaKind> kind;
  };
  const Case cases[] = {
      {"camera", MediaKind::Camera},
      {" camera ", MediaKind::Camera},
      {"\tmicrophone\n", MediaKind::Microphone},
      {"\u3000camera\u00a0", MediaKind::Camera},
      {"Camera", std::nullopt},
      {"MICROPHONE", std::nullopt},
      {"x", std::nullopt},
      {"", std::nullopt},
      {"cam era", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(parse_media_kind(c.raw), c.kind);
  }
}

// Two questions are asked in turn: whether the text names a kind at all, and then whether such a
// device is present. An unknown kind is "unsupported"; a known kind without a device is
// "not_determined". A request succeeds only when both answers are yes.
TEST(MediaKind, StatusAndRequestFollowDevicePresence) {
  // Stands in for the device lookup, so the result does not depend on the hardware of the machine
  // running the test.
  auto camera_only = [](MediaKind kind) { return kind == MediaKind::Camera; };
  struct Case {
    const char* kind;
    const char* status;
    bool request;
  };
  const Case cases[] = {
      {" camera ", "enabled", true},
      {"microphone", "not_determined", false},
      {"Camera", "unsupported", false},
      {"x", "unsupported", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_STREQ(media_permission_status(c.kind, camera_only), c.status);
    EXPECT_EQ(media_permission_request(c.kind, camera_only), c.request);
  }
}

// The device directory is a constructor argument, so a temporary one can take the place of /dev.
// One MediaDevices object is asked before and after nodes appear, which means it must look again
// on each call and not keep its first answer.
TEST(MediaDevices, FindsVideoAndAlsaCaptureNodes) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / ("orvane-dev-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "snd");
  MediaDevices devices(root);
  EXPECT_FALSE(devices.present(MediaKind::Camera));
  EXPECT_FALSE(devices.present(MediaKind::Microphone));
  // Playback nodes and plain files are not capture devices.
  fs::create_symlink("/dev/null", root / "snd" / "pcmC0D0p");
  // The name fits a camera but it is a regular file, so the name alone must not be enough.
  std::ofstream(root / "video0").put('x');
  EXPECT_FALSE(devices.present(MediaKind::Camera));
  EXPECT_FALSE(devices.present(MediaKind::Microphone));
  // A link to /dev/null passes for a character device without the privileges that making a real
  // node takes. The final "c" marks an ALSA capture node, where the "p" above marks playback. The
  // plain video0 is still there, so the search has to go on past it to video1.
  fs::create_symlink("/dev/null", root / "snd" / "pcmC0D0c");
  fs::create_symlink("/dev/null", root / "video1");
  EXPECT_TRUE(devices.present(MediaKind::Camera));
  EXPECT_TRUE(devices.present(MediaKind::Microphone));
  fs::remove_all(root);
}

// A sound flag that is not given counts as true; only an explicit false silences the notification.
// Both texts are trimmed like the media kinds, Unicode blanks included, and may end up empty
// without an error.
TEST(NotificationText, TrimsCapsAndKeepsTheSoundFlag) {
  NotificationIds ids([] { return std::int64_t{1700000000000}; });
  struct Case {
    std::string title, body;
    std::optional<bool> sound;
    std::string want_title, want_body;
    bool want_sound;
  };
  // The NUL row passes its length, 3, because a string built from the bare literal would end at
  // the NUL. The NUL becomes U+FFFD, the bytes EF BF BD. The expected literal is split before "b"
  // since "\xBDb" would be read as one longer hex escape. Shell characters in the last row pass
  // through untouched.
  const Case cases[] = {
      {"  Hi ", " b ", false, "Hi", "b", false},
      {"t", "b", std::nullopt, "t", "b", true},
      {"t", "b", true, "t", "b", true},
      {"   ", "", std::nullopt, "", "", true},
      {"\u3000标题\u00a0", "\n正文\t", false, "标题", "正文", false},
      {std::string("a\0b", 3), "", false, "a\xEF\xBF\xBD" "b", "", false},
      {"\"; rm -rf / #", "$(reboot)", false, "\"; rm -rf / #", "$(reboot)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    NotificationRequest r = make_notification(c.title, c.body, c.sound, ids);
    EXPECT_EQ(r.title, c.want_title);
    EXPECT_EQ(r.body, c.want_body);
    EXPECT_EQ(r.play_sound, c.want_sound);
  }
}

TEST(NotificationText, HugeTextsAreCutAtACharacterBoundary) {
  NotificationIds ids;
  std::string title;
  // The 3000 bytes are far more than a title may hold. A limit that is not a multiple of 3 would
  // fall inside a character, so the cut has to move back to the character's start.
  for (int i = 0; i < 1000; ++i) title += "汉";  // 3 bytes each
  std::string body(100000, 'x');
  NotificationRequest r = make_notification(title, body, false, ids);
  // At most the limit, not exactly it, because moving back can leave one or two bytes unused. A
  // remainder of 0 shows that no character was split. The body is one byte per character, so it
  // fills its limit exactly.
  EXPECT_LE(r.title.size(), kMaxTitleBytes);
  EXPECT_EQ(r.title.size() % 3, 0u);
  EXPECT_EQ(r.body.size(), kMaxBodyBytes);
}

TEST(NotificationIds, AreUniqueWithinOneMillisecond) {
  // With the clock stuck at 42, the time part is the same in every identifier and only the counter
  // behind it can keep them apart.
  NotificationIds same_ms([] { return std::int64_t{42}; });
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) EXPECT_TRUE(seen.insert(same_ms.next()).second);
  EXPECT_TRUE(seen.begin()->starts_with("brenvo-42-"));
  // A clock before 1970 counts as 0, so no second minus sign gets into the identifier. The counter
  // belongs to the object: it starts at 1 here although the other object has already handed out
  // 1000.
  NotificationIds before_epoch([] { return std::int64_t{-5}; });
  EXPECT_EQ(before_epoch.next(), "brenvo-0-1");
}

// A default-built server stands for none being there. The whole object is compared, so an added or
// renamed key fails the test and not just a changed value.
TEST(NotificationSummary, FollowsTheServer) {
  Json none = settings_summary(NotificationServer{});
  EXPECT_EQ(none, (Json{{"available", false},
                        {"authorization_status", "unbundled"},
                        {"alert_setting", "unknown"},
                        {"sound_setting", "unknown"},
                        {"badge_setting", "unknown"},
                        {"notification_center_setting", "unknown"},
                        {"alert_style", "unknown"}}));
  // The capability list has no entry for sound, which the summary reports as "not_supported",
  // distinct from the "unknown" given when there is no server to ask.
  Json dunst = settings_summary(NotificationServer{true, "dunst", {"body", "body-markup", "persistence"}});
  EXPECT_EQ(dunst["available"], true);
  EXPECT_EQ(dunst["authorization_status"], "authorized");
  EXPECT_EQ(dunst["alert_setting"], "enabled");
  EXPECT_EQ(dunst["alert_style"], "banner");
  EXPECT_EQ(dunst["sound_setting"], "not_supported");
  EXPECT_EQ(dunst["notification_center_setting"], "enabled");
  // The same seven keys as without a server, so a reader needs no separate handling for a key that
  // is absent.
  EXPECT_EQ(dunst.size(), 7u);
}

// The "body-markup" capability decides. Without it, escaped text would show up literally as
// "&lt;b&gt;". The ampersand must not be escaped after the angle brackets, or "&lt;" would turn
// into "&amp;lt;".
TEST(NotificationBody, IsEscapedOnlyForServersThatReadMarkup) {
  NotificationServer plain{true, "x", {"body"}};
  NotificationServer markup{true, "x", {"body", "body-markup"}};
  EXPECT_EQ(body_for_server("<b>a & b</b>", plain), "<b>a & b</b>");
  EXPECT_EQ(body_for_server("<b>a & b</b>", markup), "&lt;b&gt;a &amp; b&lt;/b&gt;");
}

// The "--" ends the options, so a title of "--help" is shown and not obeyed. Each text is a single
// element of the list: the blanks, the semicolon and the backquotes in the body neither split it
// nor run anything.
TEST(NotificationFallback, PassesTextsAsSeparateArgumentsAfterTheOptions) {
  NotificationIds ids;
  NotificationRequest r = make_notification(" --help ", "-u critical; `id`", true, ids);
  auto argv = notify_send_argv("Orvane", r);
  ASSERT_EQ(argv.size(), 6u);
  EXPECT_EQ(argv[0], "notify-send");
  EXPECT_EQ(argv[3], "--");
  EXPECT_EQ(argv[4], "--help");
  EXPECT_EQ(argv[5], "-u critical; `id`");
}

TEST(LinkRules, PrimaryClicksOnWebMailAndPhoneLinksOpenExternally) {
  using shell::desktop::LinkClick;
  using shell::desktop::opens_with_system_handler;
  // The arguments are positional: new window, button, Ctrl, Shift, Alt, Super, address. Button 1
  // is the primary one.
  auto click = [](bool blank, unsigned button, bool ctrl, bool shift, bool alt, bool meta, const char* url) {
    LinkClick c;
    c.link_clicked = true;
    c.new_window = blank;
    c.button = button;
    c.ctrl = ctrl;
    c.shift = shift;
    c.alt = alt;
    c.meta = meta;
    c.url = url;
    return c;
  };
  struct Case {
    LinkClick click;
    bool external;
  };
  // The address and the new window would be accepted from a real click; what is lacking is the
  // click itself, with button 0 and link_clicked off.
  LinkClick scripted = click(true, 0, false, false, false, false, "https://a.example/");
  scripted.link_clicked = false;
  const Case cases[] = {
      {click(true, 1, false, false, false, false, "https://a.example/"), true},
      {click(false, 1, true, false, false, false, "http://a.example/"), true},
      {click(false, 1, false, true, false, false, "mailto:x@a.example"), true},
      {click(true, 1, false, false, false, false, "tel:+8610000"), true},
      {click(true, 1, false, false, false, false, "HTTPS://a.example/"), true},
      {click(false, 1, false, false, false, false, "https://a.example/"), true},   // a plain click too
      {click(true, 2, false, false, false, false, "https://a.example/"), false},   // middle button
      {click(true, 1, false, false, true, false, "https://a.example/"), false},    // Alt
      {click(false, 1, true, false, false, true, "https://a.example/"), false},    // Super
      {click(true, 1, false, false, false, false, "file:///etc/passwd"), false},
      {click(true, 1, false, false, false, false, "javascript:alert(1)"), false},
      {click(true, 1, false, false, false, false, "app://localhost/index.html"), false},
      {click(true, 1, false, false, false, false, "https://"), false},
      {scripted, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.click.url));
    EXPECT_EQ(opens_with_system_handler(c.click), c.external);
  }
}

// The verdict depends on the kind of window, on whether a link was clicked, on whether a new
// window is wanted and on the scheme. The same web address can therefore be allowed, refused or
// sent outside.
TEST(LinkRules, AnAppWindowNeverLeavesTheAppAndARemoteWindowNeverReachesIt) {
  using shell::desktop::decide_navigation;
  using shell::desktop::LinkClick;
  using shell::desktop::NavigationVerdict;
  using shell::desktop::WindowPages;
  constexpr auto Allow = NavigationVerdict::Allow;
  constexpr auto Refuse = NavigationVerdict::Refuse;
  constexpr auto External = NavigationVerdict::OpenExternally;
  // A link counts as a plain primary click with no modifier set; anything else has button 0, as a
  // script or a frame load would.
  auto nav = [](bool link, bool blank, const char* url) {
    LinkClick c;
    c.link_clicked = link;
    c.new_window = blank;
    c.button = link ? 1 : 0;
    c.url = url;
    return c;
  };
  struct Case {
    const char* name;
    WindowPages window;
    LinkClick navigation;
    NavigationVerdict verdict;
  };
  const Case cases[] = {
      // An app window: its own pages load; a plain click on a web link leaves for the system handler
      // instead of replacing the page.
      {"app page", WindowPages::App, nav(false, false, "app://localhost/index.html?settingsPopup=1"), Allow},
      {"plain click", WindowPages::App, nav(true, false, "https://a.example/"), External},
      {"plain click on mail", WindowPages::App, nav(true, false, "mailto:x@a.example"), External},
      {"click on a file", WindowPages::App, nav(true, false, "file:///etc/passwd"), Refuse},
      {"window.open", WindowPages::App, nav(false, true, "https://a.example/"), External},
      {"window.open of mail", WindowPages::App, nav(false, true, "mailto:x@a.example"), Refuse},
      {"new app window", WindowPages::App, nav(false, true, "app://localhost/index.html"), Refuse},
      // Frames (or a script's change of address, which the document check stops in the main frame).
      {"srcdoc frame", WindowPages::App, nav(false, false, "about:srcdoc"), Allow},
      {"platform frame", WindowPages::App, nav(false, false, "https://api.example/agreement"), Allow},
      {"file frame", WindowPages::App, nav(false, false, "file:///etc/passwd"), Refuse},
      {"javascript", WindowPages::App, nav(false, false, "javascript:alert(1)"), Refuse},
      {"data", WindowPages::App, nav(false, false, "data:text/html,x"), Refuse},
      // A remote window: its own web pages, never the app, never a new window.
      {"remote link", WindowPages::Remote, nav(true, false, "https://a.example/other"), Allow},
      {"remote to app", WindowPages::Remote, nav(false, false, "app://localhost/index.html"), Refuse},
      {"remote click to app", WindowPages::Remote, nav(true, false, "app://localhost/"), Refuse},
      {"remote new window", WindowPages::Remote, nav(true, true, "https://a.example/"), Refuse},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decide_navigation(c.window, c.navigation), c.verdict);
  }
}

// decide_navigation allows a web address without a click in an app window, since it may belong to
// a frame. Here the document is known to be the main frame's, so the same kind of address is sent
// outside and the app page is not replaced. Other schemes, such as ftp, are refused outright.
TEST(LinkRules, TheMainFrameOfAnAppWindowShowsAppPagesOnly) {
  using shell::desktop::decide_main_frame_document;
  using shell::desktop::NavigationVerdict;
  using shell::desktop::WindowPages;
  const std::tuple<WindowPages, const char*, NavigationVerdict> cases[] = {
      {WindowPages::App, "app://localhost/index.html", NavigationVerdict::Allow},
      {WindowPages::App, "https://evil.example/", NavigationVerdict::OpenExternally},
      {WindowPages::App, "http://127.0.0.1:8080/", NavigationVerdict::OpenExternally},
      {WindowPages::App, "ftp://a.example/", NavigationVerdict::Refuse},
      {WindowPages::Remote, "https://api.example/agreement", NavigationVerdict::Allow},
      {WindowPages::Remote, "app://localhost/index.html", NavigationVerdict::Refuse},
  };
  for (const auto& [window, url, verdict] : cases) {
    SCOPED_TRACE(url);
    EXPECT_EQ(decide_main_frame_document(window, url), verdict);
  }
}

TEST(LinkRules, AFrameInsideAPageNeverShowsAnAppPage) {
  using shell::desktop::decide_subframe_document;
  using shell::desktop::NavigationVerdict;
  const std::pair<const char*, NavigationVerdict> cases[] = {
      {"app://localhost/index.html", NavigationVerdict::Refuse},
      {"APP://localhost/", NavigationVerdict::Refuse},
      {"https://mini.example/page", NavigationVerdict::Allow},
      {"http://localhost:18080/standin-mini/probe.html", NavigationVerdict::Allow},
      {"about:srcdoc", NavigationVerdict::Allow},
  };
  for (const auto& [url, verdict] : cases) {
    SCOPED_TRACE(url);
    EXPECT_EQ(decide_subframe_document(url), verdict);
  }
}

// The page an app window shows.
constexpr const char* kShown = "app://localhost/index.html";

// A navigation to an app page is judged by its cause and by the page now shown, with the part
// before "#" compared. Reloads and history moves must stay on that page; links and scripts must
// also carry a "#", because without one they load the document anew. A redirect is refused
// whatever its cause, and a first load has nothing to be compared with.
TEST(LinkRules, OnlyTheMainFramesOwnMovesReachAnAppPageWhenANavigationStarts) {
  using shell::desktop::AppPageNavigation;
  using shell::desktop::decide_app_page_navigation;
  using shell::desktop::NavigationCause;
  using enum shell::desktop::NavigationVerdict;
  struct Case {
    const char* name;
    AppPageNavigation navigation;
    shell::desktop::NavigationVerdict verdict;
  };
  // Covers the common rows, where first_load and redirect keep their defaults. Rows that set
  // either one spell out the fields, and designated initialisers have to follow the order in which
  // the struct declares them.
  auto nav = [](NavigationCause cause, const char* url, const char* shown = kShown) {
    return AppPageNavigation{.cause = cause, .url = url, .shown_url = shown};
  };
  // Moving from "index.html#a" to "index.html#b" leaves "index.html" on both sides and is allowed.
  // "index.html?x=1#y" leaves "index.html?x=1", which differs, so it is refused. A bare "#" at the
  // end still counts as a fragment. An empty shown address matches no page, so a fragment is
  // refused until something is shown.
  const Case cases[] = {
      // What the main frame does with its own page.
      {"the host's first load", {.first_load = true, .url = kShown, .shown_url = kShown}, Allow},
      {"a child window's first load",
       {.first_load = true, .url = "app://localhost/index.html#/settings", .shown_url = ""},
       Allow},
      {"a reload", nav(NavigationCause::Reload, kShown), Allow},
      {"a reload of a fragment", nav(NavigationCause::Reload, "app://localhost/index.html#z"), Allow},
      {"back to the page without its fragment",
       nav(NavigationCause::BackForward, kShown, "app://localhost/index.html#x"), Allow},
      {"a link to a fragment", nav(NavigationCause::LinkClicked, "app://localhost/index.html#"), Allow},
      {"a script moving to a fragment", nav(NavigationCause::Other, "app://localhost/index.html#y"), Allow},
      {"from one fragment to another",
       nav(NavigationCause::Other, "app://localhost/index.html#b", "app://localhost/index.html#a"), Allow},
      // What only a frame (or a page sending its window elsewhere in the app) does.
      {"a script loading the shown page anew", nav(NavigationCause::Other, kShown), Refuse},
      {"a link to the shown page", nav(NavigationCause::LinkClicked, kShown), Refuse},
      {"a script loading another page", nav(NavigationCause::Other, "app://localhost/other.html"), Refuse},
      {"a fragment of another page", nav(NavigationCause::Other, "app://localhost/other.html#x"), Refuse},
      {"the same page with a query", nav(NavigationCause::Other, "app://localhost/index.html?x=1#y"), Refuse},
      {"a link to another page", nav(NavigationCause::LinkClicked, "app://localhost/"), Refuse},
      {"a form sent to the app", nav(NavigationCause::FormSubmitted, "app://localhost/index.html?q=1"), Refuse},
      {"a reload of another page", nav(NavigationCause::Reload, "app://localhost/other.html"), Refuse},
      {"history to another page", nav(NavigationCause::BackForward, "app://localhost/other.html"), Refuse},
      {"a redirect to the shown page's fragment",
       {.redirect = true, .url = "app://localhost/index.html#x", .shown_url = kShown},
       Refuse},
      {"a redirect reloading",
       {.cause = NavigationCause::Reload, .redirect = true, .url = kShown, .shown_url = kShown},
       Refuse},
      {"a fragment while the window shows a page outside the app",
       nav(NavigationCause::Other, "app://localhost/index.html#x", "https://evil.example/index.html"), Refuse},
      {"a fragment before the window shows anything", nav(NavigationCause::Other, "app://localhost/index.html#x", ""),
       Refuse},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decide_app_page_navigation(c.navigation), c.verdict);
  }
}

}  // namespace
}  // namespace orvane::desktop

namespace orvane::desktop {
namespace {

// The result has two layers. The outer one fails when the program can't be started; the inner one
// holds the exit status, or is empty when the wait ran out. A non-zero status such as 3 is
// therefore an answer and not an error.
TEST(Programs, RunWithArgumentsAndABoundedWait) {
  auto ok = run_program({"sh", "-c", "exit 0"}, std::chrono::seconds(5));
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(**ok, 0);
  auto three = run_program({"sh", "-c", "exit 3"}, std::chrono::seconds(5));
  ASSERT_TRUE(three.ok());
  EXPECT_EQ(**three, 3);
  // An argument is one argument, whatever it holds.
  auto literal = run_program({"test", "a; exit 7", "=", "a; exit 7"}, std::chrono::seconds(5));
  // The program test compares its first and third arguments and exits with 0 only if they are
  // equal. Passed through a shell, the semicolon would have ended the command and "exit 7" would
  // have run.
  ASSERT_TRUE(literal.ok());
  EXPECT_EQ(**literal, 0);
  auto start = std::chrono::steady_clock::now();
  auto slow = run_program({"sleep", "10"}, std::chrono::milliseconds(200));
  ASSERT_TRUE(slow.ok());
  EXPECT_FALSE(slow->has_value());
  // Five seconds leaves a slow machine plenty of room over the 200 ms limit, yet stays below the
  // ten seconds of the sleep, so passing shows that the call did not wait for the program to
  // finish.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  auto missing = run_program({"orvane-no-such-program"}, std::chrono::seconds(1));
  ASSERT_FALSE(missing.ok());
  // The error has to name the program, so that a log line alone tells which one could not be
  // started.
  EXPECT_NE(missing.error().find("orvane-no-such-program"), std::string::npos);
  // An empty list has no program name to run, and it has to come back as an error.
  EXPECT_FALSE(run_program({}, std::chrono::seconds(1)).ok());
}

// Everything up to the last slash goes first, then leading dots and blanks, and "file" fills in
// when nothing is left. "../../.bashrc" becomes ".bashrc" and then "bashrc"; "dir/" leaves an
// empty name and gives "file". Dots and blanks further in stay, as in "a.tar.gz".
TEST(SaveDialogName, KeepsTheLastComponentWithoutLeadingDotsOrBlanks) {
  const std::tuple<std::string_view, std::string_view> cases[] = {
      {"photo.png", "photo.png"},
      {"报告 v2.pdf", "报告 v2.pdf"},
      {".bash_profile", "bash_profile"},
      {"..", "file"},
      {" . .hidden", "hidden"},
      {"", "file"},
      {"../../.bashrc", "bashrc"},
      {"foo/../../.ssh/authorized_keys", "authorized_keys"},
      {"dir/", "file"},
      {"a.tar.gz", "a.tar.gz"},
  };
  for (const auto& [suggested, expected] : cases) {
    SCOPED_TRACE(suggested);
    EXPECT_EQ(shell::desktop::save_dialog_name(suggested), expected);
  }
}

// An empty name finds nothing. launch_program gives no exit status here, but it still has to
// report a program that can't be started.
TEST(Programs, FindAndLaunch) {
  EXPECT_TRUE(find_program("sh").has_value());
  EXPECT_FALSE(find_program("orvane-no-such-program").has_value());
  EXPECT_FALSE(find_program("").has_value());
  EXPECT_TRUE(launch_program({"true"}).ok());
  EXPECT_FALSE(launch_program({"orvane-no-such-program"}).ok());
}

}  // namespace
}  // namespace orvane::desktop
