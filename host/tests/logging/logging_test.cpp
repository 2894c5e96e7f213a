#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/details/log_msg.h>
#include <spdlog/spdlog.h>

#include "logging/logging.hpp"
#include "test_support.hpp"

namespace orvane::logging {
namespace {

namespace fs = std::filesystem;

using test_support::make_temp_dir;
using test_support::read_file;

struct LineCase {
  spdlog::level::level_enum level;
  const char* target;
  std::int64_t unix_ms;
  const char* text;
  const char* expected;
};

TEST(LogLine, HasTheShapeDateTimeTargetLevelText) {
  const LineCase cases[] = {
      {spdlog::level::info, "app_lib", 86399000, "hello", "[1970-01-01][23:59:59][app_lib][INFO] hello\n"},
      {spdlog::level::warn, "orvane", 1714552205123, "w", "[2024-05-01][08:30:05][orvane][WARN] w\n"},
      {spdlog::level::err, "orvane", 1714552205123, "", "[2024-05-01][08:30:05][orvane][ERROR] \n"},
      {spdlog::level::critical, "x", 1714552205123, "c", "[2024-05-01][08:30:05][x][ERROR] c\n"},
  };
  auto formatter = make_line_formatter();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    spdlog::details::log_msg msg(spdlog::log_clock::time_point(std::chrono::milliseconds(c.unix_ms)),
                                 spdlog::source_loc{}, c.target, c.level, c.text);
    spdlog::memory_buf_t out;
    formatter->format(msg, out);
    EXPECT_EQ(std::string(out.data(), out.size()), c.expected);
  }
}

TEST(GeneralLog, WritesInfoAndAboveWithTheFrontendPrefix) {
  const fs::path logs = make_temp_dir() / "logs";  // created by init
  ASSERT_TRUE(init_logging(logs, StdoutOutput::No).ok());
  spdlog::debug("dropped debug line");
  spdlog::info("host line");
  frontend_debug_log("im ready");
  frontend_debug_log("");
  spdlog::default_logger()->flush();

  const std::string text = read_file(logs / "orvane.log");
  std::vector<std::string> lines;
  std::stringstream ss(text);
  for (std::string line; std::getline(ss, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3U) << text;
  const std::string stamp = R"(\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\])";
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(stamp + R"(\[orvane\]\[INFO\] host line)"))) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(stamp + R"(\[app_lib\]\[INFO\] \[brenvo\]\[frontend-debug\] im ready)")))
      << lines[1];
  EXPECT_TRUE(std::regex_match(lines[2], std::regex(stamp + R"(\[app_lib\]\[INFO\] \[brenvo\]\[frontend-debug\] )")))
      << lines[2];
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("orvane"));
}

TEST(GeneralLog, RotatesAtTheLimitAndKeepsEveryOldFile) {
  const fs::path logs = make_temp_dir();
  auto sink = make_keep_all_file_sink(logs, "orvane.log", 200);
  ASSERT_TRUE(sink.ok()) << sink.error();
  spdlog::logger logger("orvane", sink.value());
  // Each line is 38 + 40 = 78 bytes: two fit under 200, the third starts a new file.
  const std::string text(40, 'x');
  for (int i = 0; i < 7; ++i) logger.info("{}", text);

  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(logs)) {
    if (entry.path().filename() != "orvane.log") aside.push_back(entry.path());
  }
  ASSERT_EQ(aside.size(), 3U);
  for (const auto& path : aside) {
    SCOPED_TRACE(path.filename().string());
    EXPECT_TRUE(std::regex_match(path.filename().string(),
                                 std::regex(R"(orvane_\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}(-\d+)?\.log)")));
    EXPECT_EQ(fs::file_size(path), 156U);
  }
  EXPECT_EQ(fs::file_size(logs / "orvane.log"), 78U);
}

TEST(GeneralLog, ContinuesAnExistingFileAndCountsItsSize) {
  const fs::path logs = make_temp_dir();
  std::ofstream(logs / "orvane.log") << std::string(190, 'o') << "\n";
  auto sink = make_keep_all_file_sink(logs, "orvane.log", 200);
  ASSERT_TRUE(sink.ok());
  spdlog::logger logger("orvane", sink.value());
  logger.info("next");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(logs)) ++files;
  EXPECT_EQ(files, 2U);
  EXPECT_NE(read_file(logs / "orvane.log").find("[INFO] next"), std::string::npos);
}

TEST(FrontendLog, RedactsSecretValues) {
  const std::pair<const char*, const char*> cases[] = {
      {"login ok", "login ok"},
      {R"(login {"userID":"u1","userSig":"eJyrVkrNSy7KTEl1UrJSMjIwUNJRyk0tLk5MTwUJGRoZmZoaWQIAq9kLFw=="})",
       R"(login {"userID":"u1","userSig":"***"})"},
      {R"({"access_token" : "a\"b", "x":1})", R"({"access_token" : "***", "x":1})"},
      {"GET /x?token=abc123&page=2", "GET /x?token=***&page=2"},
      {"refreshToken=r1 password=p2", "refreshToken=*** password=***"},
      {"Authorization: Bearer abc.def.ghi", "Authorization: ***"},
      {"header bearer abc.def", "header bearer ***"},
      {"tokenExpire=5 tokens=1 sig", "tokenExpire=5 tokens=1 sig"},
      {R"({"password":"unterminated)", R"({"password":"***")"},
      {"token=", "token="},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(redact_secrets(input), expected);
  }
  // Long values stay linear and never recurse.
  const std::string long_line = R"({"userSig":")" + std::string(1 << 20, 'a') + R"("})";
  EXPECT_EQ(redact_secrets(long_line), R"({"userSig":"***"})");
}

// Every key form that once slipped through, in the shapes the page, the chat SDK and the host
// write them: JSON at any depth, JSON escaped inside a string (once or twice), query strings,
// assignments and headers, in any letter case.
const std::pair<const char*, const char*> kMissedKeyForms[] = {
    {R"({"data":{"authToken":"a1b2c3"}})", R"({"data":{"authToken":"***"}})"},
    {R"({"imToken":"t-9"})", R"({"imToken":"***"})"},
    {R"({"form":{"oldPassword":"x","newPassword":"hunter2"}})", R"({"form":{"oldPassword":"***","newPassword":"***"}})"},
    {R"({"loginPwd":"p@ss"})", R"({"loginPwd":"***"})"},
    {R"({"LOGINPWD" : "p@ss"})", R"({"LOGINPWD" : "***"})"},
    {R"(request {"body":"{\"account\":\"u1\",\"loginPwd\":\"p@ss\"}"})",
     R"(request {"body":"{\"account\":\"u1\",\"loginPwd\":\"***\"}"})"},
    {R"(raw "{\"data\":\"{\\\"imToken\\\":\\\"deep\\\"}\"}")", R"(raw "{\"data\":\"{\\\"imToken\\\":\\\"***\\\"}\"}")"},
    {"GET /pay?orderId=7&signature=9f8e7d&t=1", "GET /pay?orderId=7&signature=***&t=1"},
    {"GET /api?sign=abcdef&ts=1", "GET /api?sign=***&ts=1"},
    {"Cookie: SESSION=abc; remember=1", "Cookie: ***"},
    {"set-cookie: sid=1; Path=/\nnext line", "set-cookie: ***\nnext line"},
    {R"({"headers":{"Cookie":"sid=1; a=2"}})", R"({"headers":{"Cookie":"***"}})"},
    {"[emoji-cache][download] https://cdn.example.test/s/1.png?X-Amz-Signature=abc123&X-Amz-Security-Token=tok",
     "[emoji-cache][download] https://cdn.example.test/s/1.png?X-Amz-Signature=***&X-Amz-Security-Token=***"},
    {"https://cdn.example.test/s/1.gif?q-sign-algorithm=sha1&q-signature=00ff", "https://cdn.example.test/s/1.gif?q-sign-algorithm=sha1&q-signature=***"},
    {"https://cdn.example.test/s/1.webp?auth_key=1700000000-0-0-md5", "https://cdn.example.test/s/1.webp?auth_key=***"},
    // Values that are lists or objects, masked whole.
    {R"({"token":["t1","t2"],"page":2})", R"({"token":***,"page":2})"},
    {R"({"password":{"value":"hunter2","hint":"]"},"page":2})", R"({"password":***,"page":2})"},
    {R"({"fundPassword":[{"v":"1"},{"v":"2"}]})", R"({"fundPassword":***})"},
    // Authorization schemes other than Bearer, Basic and Digest.
    {"authorization: Token abc123", "authorization: ***"},
    {"Authorization: ApiKey k-9 next=1", "Authorization: *** next=1"},
    {"Proxy-Authorization: Negotiate YIIB", "Proxy-Authorization: ***"},
    // Addresses carried percent-encoded inside another address.
    {"GET /login?next=%2Fpay%3Ftoken%3Dabc123%26page%3D2", "GET /login?next=%2Fpay%3Ftoken%3D***%26page%3D2"},
    {"redirect=https%3A%2F%2Fa.test%2Fx%3Fsign%3Ddeadbeef", "redirect=https%3A%2F%2Fa.test%2Fx%3Fsign%3D***"},
    {"body=%7B%22password%22%3A%22hunter2%22%7D", "body=%7B%22password%22%3A%22***%22%7D"},
    // Key names of the request encryption and of sealed keys.
    {R"({"aesKey":"MTIzNDU2Nzg5MA=="})", R"({"aesKey":"***"})"},
    {"aes_key=abc privateKey=def", "aes_key=*** privateKey=***"},
    {R"({"rsaPrivateKey":"-----BEGIN"})", R"({"rsaPrivateKey":"***"})"},
    {"encrypt-key: U2VhbGVk", "encrypt-key: ***"},
    {R"({"headers":{"encrypt-key":"U2VhbGVk"}})", R"({"headers":{"encrypt-key":"***"}})"},
    // A bare JSON Web Token wherever it stands.
    {"session eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl ok", "session *** ok"},
    {R"(["eyJhbGciOiJub25lIn0.eyJhIjoxfQ."])", R"(["***"])"},
    // Neighbours that are not secrets stay.
    {"design=flat signal=3 sealing key: loaded", "design=flat signal=3 sealing key: loaded"},
    {"messageKey=m1 cacheKey=c2 eyJust.a word", "messageKey=m1 cacheKey=c2 eyJust.a word"},
    {"Authorization: missing", "Authorization: ***"},
    {"50%25 done, token%3A", "50%25 done, token%3A"},
};

TEST(Redaction, CoversEveryMissedKeyForm) {
  for (const auto& [input, expected] : kMissedKeyForms) {
    SCOPED_TRACE(input);
    EXPECT_EQ(redact_secrets(input), expected);
  }
}

// The redactor sits in front of every output, whoever writes: the host's own lines, module loggers,
// the page's plug-in log lines, the front-end debug command, and the media diagnostics file.
TEST(Redaction, AppliesToEveryWriter) {
  const fs::path logs = make_temp_dir() / "logs";
  ASSERT_TRUE(init_logging(logs, StdoutOutput::No).ok());
  CommandTable table;
  register_logging(table, logs);
  auto run = [&](const char* name, Json args) {
    std::optional<Answer> answer;
    table.dispatch(name, std::move(args), "main", [&](Answer a) { answer.emplace(std::move(a)); }, {});
    ASSERT_TRUE(answer && answer->ok());
  };
  std::string expected_general, expected_media;
  for (const auto& [input, expected] : kMissedKeyForms) {
    spdlog::info("{}", input);
    module_logger("emoji")->warn("{}", input);
    spdlog::log(spdlog::level::err, "[webview] {}", input);  // what plugin:log|log writes
    run("frontend_debug_log", Json{{"message", input}});
    run("media_diagnostic_log", Json{{"message", input}});
    expected_general += std::string(expected) + "|" + expected + "|[webview] " + expected + "|" +
                        std::string(kFrontendPrefix) + expected + "|";
    expected_media += std::string(expected) + "|";
  }
  spdlog::default_logger()->flush();

  // Strip each line's stamp, target and level; join the texts.
  auto texts = [](const std::string& file, const std::regex& head) {
    std::string joined;
    std::string text = read_file(file);
    std::size_t start = 0;
    while (start < text.size()) {
      std::smatch m;
      std::string rest = text.substr(start);
      if (!std::regex_search(rest, m, head) || m.position(0) != 0) break;
      std::size_t body = start + m.length(0);
      std::size_t next = text.size();
      std::smatch n;
      std::string after = text.substr(body);
      if (std::regex_search(after, n, head)) next = body + n.position(0);
      joined += text.substr(body, next - body - 1) + "|";  // without the line feed
      start = next;
    }
    return joined;
  };
  EXPECT_EQ(texts(logs / "orvane.log", std::regex(R"(\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[\w+\]\[\w+\] )"))
            , expected_general);
  EXPECT_EQ(texts(logs / "orvane-media-diagnostics.log", std::regex(R"(\[\d+\] )")), expected_media);
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("orvane"));
}

// Lines written before the log file exists (the setup's first steps) pass the redactor too.
TEST(Redaction, AppliesBeforeLoggingStarts) {
  install_early_logging();
  testing::internal::CaptureStdout();
  spdlog::info("early {}", R"({"userSig":"eJyrVk","aesKey":"k"})");
  spdlog::default_logger()->flush();
  std::fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("orvane"));
  EXPECT_NE(out.find(R"(early {"userSig":"***","aesKey":"***"})"), std::string::npos) << out;
  EXPECT_EQ(out.find("eJyrVk"), std::string::npos) << out;
}

TEST(MediaDiagnostics, AppendsTimestampedLinesInCallOrder) {
  const fs::path logs = make_temp_dir() / "not" / "yet";
  const auto at = std::chrono::system_clock::time_point(std::chrono::milliseconds(1714552205123));
  ASSERT_TRUE(append_media_diagnostic(logs, R"({"event":"camera"})", at).ok());
  ASSERT_TRUE(append_media_diagnostic(logs, "two\nlines", at + std::chrono::milliseconds(1)).ok());
  ASSERT_TRUE(append_media_diagnostic(logs, "", std::chrono::system_clock::time_point(std::chrono::milliseconds(-5))).ok());
  EXPECT_EQ(read_file(logs / "orvane-media-diagnostics.log"),
            "[1714552205123] {\"event\":\"camera\"}\n[1714552205124] two\nlines\n[0] \n");
}

TEST(MediaDiagnostics, CommandAnswersNullOrTheSystemError) {
  const fs::path root = make_temp_dir();
  std::ofstream(root / "file") << "x";
  CommandTable table;
  register_logging(table, root / "logs");
  CommandTable broken;
  register_logging(broken, root / "file" / "logs");

  auto run = [](const CommandTable& t, const char* name, Json args) {
    std::optional<Answer> answer;
    t.dispatch(name, std::move(args), "main", [&](Answer a) { answer.emplace(std::move(a)); }, {});
    return std::move(*answer);
  };
  auto ok = run(table, "media_diagnostic_log", Json{{"message", "m"}});
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(ok.value(), Json(nullptr));
  EXPECT_TRUE(std::regex_match(read_file(root / "logs" / "orvane-media-diagnostics.log"), std::regex(R"(\[\d+\] m\n)")));

  auto failed = run(broken, "media_diagnostic_log", Json{{"message", "m"}});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "Not a directory");

  auto missing = run(table, "frontend_debug_log", Json::object());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(),
            "invalid args `message` for command `frontend_debug_log`: command frontend_debug_log missing required key "
            "message");
  auto logged = run(table, "frontend_debug_log", Json{{"message", "x"}});
  ASSERT_TRUE(logged.ok());
  EXPECT_EQ(logged.value(), Json(nullptr));
}

}  // namespace
}  // namespace orvane::logging
