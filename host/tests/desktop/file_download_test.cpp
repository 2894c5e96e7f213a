// Saving a remote file to the chosen path: the body goes to disk piece by piece, the target gets its
// name only when the whole body arrived, and every failure leaves what was there before.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "core/command_list.hpp"
#include "desktop/commands.hpp"
#include "desktop/file_download.hpp"
#include "desktop/file_scope.hpp"
#include "loopback_server.hpp"

namespace orvane::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Makes a body in which a lost, repeated or swapped piece shows. i * 131 alone would repeat after
// 256 bytes, and so look the same in each 64 KiB piece. The slow term i / 977 moves on by 67 or 68
// over one piece, so neighbouring pieces differ in every byte.
std::string pattern_bytes(std::size_t size) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
  return out;
}

// A file that cannot be opened reads as empty text, so a missing file fails the comparison in the
// test.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Lists folders as well as files, so leftovers of either kind are seen. Sorted because a directory
// is read in no fixed order.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Keeps the messages in the order they were sent. The lock lets send be called from a thread other
// than the test's.
class RecordingChannel final : public Channel {
 public:
  void send(const Json& message) override {
    std::lock_guard lock(mutex);
    messages.push_back(message);
  }
  std::mutex mutex;
  std::vector<Json> messages;
};

// DesktopServices cannot be built without a port; the download tests need nothing from it, so it
// has no tray, no server and no programs.
class DesktopPortStub final : public DesktopPort {
 public:
  bool has_tray() override { return false; }
  Status set_tray_title(const std::string&) override { return Status::success(); }
  Status set_tray_tooltip(const std::string&) override { return Status::success(); }
  Status set_tray_icon_visible(bool) override { return Status::success(); }
  Status set_dock_badge(std::int64_t) override { return Status::success(); }
  std::optional<NotificationServer> notification_server(std::chrono::milliseconds) override { return std::nullopt; }
  Result<std::optional<bool>> show_notification(const NotificationRequest&, std::chrono::milliseconds) override {
    return std::optional<bool>();
  }
  Result<std::optional<int>> run_program(const std::vector<std::string>&, std::chrono::milliseconds) override {
    return make_error("no programs here");
  }
  Status launch_program(const std::vector<std::string>&) override { return Status::success(); }
  std::optional<std::vector<std::string>> settings_program(SettingsPane) override { return std::nullopt; }
  bool media_device_present(MediaKind) override { return false; }
  Status open_uri(const std::string&) override { return Status::success(); }
};

// 3145745 bytes: 48 full pieces of 64 KiB and a last one of 17 bytes, so the short final piece is
// covered too.
constexpr std::size_t kFileSize = 3 * 1024 * 1024 + 17;
constexpr std::size_t kPiece = 64 * 1024;

// Runs a loopback server whose routes each show one way a body can arrive: with a length, cut
// short, refused, without a length, or slowly. The server's handlers and the download's progress
// callback meet at mutex, reported and progress_seen.
class FileDownload : public ::testing::Test {
 protected:
  FileDownload() : body(pattern_bytes(kFileSize)) {
    // The test's name joins the process id, so two tests never share a directory. What an earlier
    // run may have left there is removed first.
    dir = fs::temp_directory_path() / ("orvane-download-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "saved");
    auto& r = server.routes();
    // The second half is held back until the client reported the first: the file must be on its way
    // to disk while the transfer still runs.
    r.Get("/file.bin", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(body.size(), "application/octet-stream",
                               [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // Handlers are asked for offsets that grow by whole pieces, so
                                 // the halfway point is rounded down to one: 3145745 / 2 =
                                 // 1572872, which holds 24 pieces, gives 1572864. Without the
                                 // rounding the comparison would never be true and nothing would
                                 // be held back.
                                 if (offset == body.size() / 2 / kPiece * kPiece && hold_half) {
                                   std::unique_lock lock(mutex);
                                   // The predicate also covers progress that came before the wait
                                   // began. After five seconds without any, the result is false
                                   // and the body is sent on, so the test fails at its expectation
                                   // and does not hang.
                                   seen_before_end = reported.wait_for(lock, 5s, [this] { return progress_seen; });
                                 }
                                 const std::size_t n = std::min(kPiece, body.size() - offset);
                                 sink.write(body.data() + offset, n);
                                 return true;
                               });
    });
    r.Get("/short.bin", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(body.size(), "application/octet-stream",
                               [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // The full length was announced, but the body ends after four
                                 // pieces, 262144 bytes.
                                 if (offset >= kPiece * 4) return false;  // the connection drops
                                 sink.write(body.data() + offset, kPiece);
                                 return true;
                               });
    });
    r.Get("/gone.bin", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    r.Get("/chunked.bin", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= body.size()) {
          // Without an announced length, done() is what tells the client that the body is
          // complete.
          sink.done();
          return true;
        }
        sink.write(body.data() + offset, std::min(kPiece, body.size() - offset));
        return true;
      });
    });
    // Forty pieces, a tenth of a second apart.
    r.Get("/slow.bin", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](std::size_t offset, httplib::DataSink& sink) {
        // 40 KiB at 1 KiB per tenth of a second takes about four seconds. Each gap is far below
        // the stall timeout of five seconds, so a limit on the whole transfer is what can stop it.
        if (offset >= 40 * 1024) {
          sink.done();
          return true;
        }
        std::this_thread::sleep_for(100ms);
        sink.write(body.data() + offset, 1024);
        return true;
      });
    });
    // Started after the routes are in place, so no request meets a half-filled table.
    server.start();
  }
  ~FileDownload() override {
    // Stopped here, while the members its handlers use still exist: mutex and reported are
    // declared after server and would be destroyed before it.
    server.stop();
    fs::remove_all(dir);
  }

  StreamedDownload download_of(const std::string& path, const fs::path& target) {
    StreamedDownload d;
    d.url = server.url(path);
    d.target = target;
    d.response_timeout = 5s;
    d.stall_timeout = 5s;
    d.on_progress = [this](std::uint64_t written, std::uint64_t announced) {
      // Written without the lock because the server's handlers look at progress_seen alone; the
      // test reads the list after the download has returned.
      progress.emplace_back(written, announced);
      std::lock_guard lock(mutex);
      // Set under the mutex the handler waits with, so the wake-up cannot fall between its check
      // and its sleep.
      progress_seen = true;
      reported.notify_all();
    };
    return d;
  }

  std::string body;
  fs::path dir;
  orvane::test::LoopbackServer server;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
  // Tests that do not watch for early progress turn this off, so that the server sends /file.bin
  // without a pause.
  bool hold_half = true;
  std::mutex mutex;
  std::condition_variable reported;
  bool progress_seen = false;
  bool seen_before_end = false;
};

TEST_F(FileDownload, WritesTheBodyPieceByPieceAndNamesTheFileAtTheEnd) {
  const fs::path target = dir / "saved" / "report.bin";
  auto saved = stream_url_to_file(download_of("/file.bin", target));
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(*saved, kFileSize);
  EXPECT_TRUE(seen_before_end) << "no progress arrived before the server sent the second half";
  EXPECT_EQ(read_file(target), body);
  // Progress grows with each piece, always against the announced length, and ends at the whole file.
  ASSERT_GT(progress.size(), 2u);
  // Strictly growing: a report that repeats the same count would fail here.
  for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i].first, progress[i - 1].first);
  for (const auto& [written, announced] : progress) EXPECT_EQ(announced, kFileSize);
  EXPECT_EQ(progress.back().first, kFileSize);
  EXPECT_EQ(names_in(dir / "saved"), std::vector<std::string>{"report.bin"});  // no temporary file left
}

TEST_F(FileDownload, ABodyWithoutLengthIsSavedWhole) {
  hold_half = false;
  const fs::path target = dir / "saved" / "stream.bin";
  auto saved = stream_url_to_file(download_of("/chunked.bin", target));
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(read_file(target), body);
  // Zero stands for a length the server did not announce; the written count is still exact.
  EXPECT_EQ(progress.back(), std::make_pair(std::uint64_t{kFileSize}, std::uint64_t{0}));
}

TEST_F(FileDownload, FailuresKeepTheEarlierFileAndLeaveNothingBehind) {
  hold_half = false;
  struct Case {
    const char* name;
    std::string url;
    fs::path target;
    bool allow_loopback;
    std::string error_prefix;
  };
  // The failures come from different stages: the address, the connection, the status, the body and
  // the local file. The loopback row uses a URL that would work otherwise, so the refusal alone
  // makes it fail.
  const Case cases[] = {
      {"not found", server.url("/gone.bin"), dir / "saved" / "old.bin", true, "download failed (404)"},
      {"cut short", server.url("/short.bin"), dir / "saved" / "old.bin", true, "incomplete download: "},
      {"missing folder", server.url("/file.bin"), dir / "saved" / "nowhere" / "x.bin", true, "write failed: "},
      {"loopback refused", server.url("/file.bin"), dir / "saved" / "old.bin", false,
       "download failed: refused address 127.0.0.1"},
      {"other scheme", "ftp://127.0.0.1/file.bin", dir / "saved" / "old.bin", true, "download failed: "},
      {"no server", "http://127.0.0.1:1/file.bin", dir / "saved" / "old.bin", true, "download failed: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, so damage done by one case cannot pass into the next.
    std::ofstream(dir / "saved" / "old.bin") << "the earlier file";
    // Gives the timeouts and the progress callback; the URL is replaced right after.
    StreamedDownload d = download_of("/", c.target);
    d.url = c.url;
    d.allow_loopback = c.allow_loopback;
    auto saved = stream_url_to_file(d);
    ASSERT_FALSE(saved.ok());
    // Checks that the text starts with the prefix, as what follows can differ from case to case.
    EXPECT_EQ(saved.error().rfind(c.error_prefix, 0), 0u) << saved.error();
    EXPECT_EQ(read_file(dir / "saved" / "old.bin"), "the earlier file");
    // Shows that no temporary file stayed and that the missing folder was not created.
    EXPECT_EQ(names_in(dir / "saved"), std::vector<std::string>{"old.bin"});
  }
}

TEST_F(FileDownload, ATransferStopsAtItsSizeCapItsTimeBudgetOrACancel) {
  hold_half = false;
  struct Case {
    const char* name;
    const char* path;
    std::function<void(StreamedDownload&)> bound;
    std::string error;
  };
  // Without an announced length, a body over the ceiling shows itself only as the bytes are
  // counted. An announced length of 3145745 against a ceiling of 3145744 is one byte too many.
  const Case cases[] = {
      {"no length announced, more than the ceiling", "/chunked.bin", [](StreamedDownload& d) { d.max_bytes = kFileSize / 2; },
       "download failed: too large"},
      {"an announced length above the ceiling", "/file.bin", [](StreamedDownload& d) { d.max_bytes = kFileSize - 1; },
       "download failed: too large"},
      {"a body slower than the time budget", "/slow.bin", [](StreamedDownload& d) { d.time_budget = 1500ms; },
       "download failed: took too long"},
      {"cancelled while it runs", "/chunked.bin",
       [](StreamedDownload& d) {
         // The counter is shared by the two callbacks and must outlive this function, which
         // returns before the download starts. The second progress report makes the cancel check
         // true.
         auto pieces = std::make_shared<int>(0);
         d.on_progress = [pieces](std::uint64_t, std::uint64_t) { ++*pieces; };
         d.cancelled = [pieces] { return *pieces >= 2; };
       },
       "download failed: cancelled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StreamedDownload d = download_of(c.path, dir / "saved" / "big.bin");
    c.bound(d);
    auto saved = stream_url_to_file(d);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), c.error);
    // There was no earlier file here, so the folder must be empty: neither big.bin nor a temporary
    // file.
    EXPECT_TRUE(names_in(dir / "saved").empty());
  }
  // The ceiling is not in the way of a file of its size.
  StreamedDownload exact = download_of("/chunked.bin", dir / "saved" / "exact.bin");
  // The ceiling is inclusive: exactly 3145745 bytes are allowed, even when no length was
  // announced.
  exact.max_bytes = kFileSize;
  ASSERT_TRUE(stream_url_to_file(exact).ok());
}

TEST_F(FileDownload, TheCommandWritesOnlyWhereTheSaveDialogAnsweredToTheCallingWindow) {
  // The command reports to the page's channel, not to this fixture's callback, so progress_seen
  // would stay false and the server would wait its full five seconds.
  hold_half = false;
  DesktopPortStub port;
  DesktopServices services(port);
  // The scope's own directory is not the one being saved to, so a grant is what can open the
  // target.
  services.files = std::make_shared<FileScope>(dir / "cache");
  CommandTable table;
  register_desktop(table, services);
  auto channel = std::make_shared<RecordingChannel>();
  auto invoke = [&](const std::string& path, const std::string& window) {
    std::optional<Answer> answer;
    // The number in the marker does not matter: the function passed to dispatch returns the
    // recording channel for any marker.
    Json args{{"url", server.url("/file.bin")}, {"path", path}, {"onProgress", {{"__channel__", 7}}}};
    table.dispatch(
        "save_remote_file", std::move(args), window, [&](Answer a) { answer = std::move(a); }, nullptr,
        [channel](const Json&) -> std::shared_ptr<Channel> { return channel; });
    return answer.value_or(make_error("no answer"));
  };

  const std::string chosen = (dir / "saved" / "chosen.bin").string();
  const std::string other = (dir / "saved" / "other.bin").string();
  services.files->grant("main", chosen);
  struct Case {
    const char* name;
    std::string path;
    std::string window;
  };
  // The last path leads to the chosen file but is spelled differently from the granted one, and it
  // is refused as well.
  for (const Case& c : {Case{"a path nobody chose", other, "main"}, Case{"another window's choice", chosen, "modal"},
                        Case{"a path with dot segments", (dir / "saved" / ".." / "saved" / "chosen.bin").string(), "main"}}) {
    SCOPED_TRACE(c.name);
    auto refused = invoke(c.path, c.window);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "write failed: forbidden path: " + c.path);
  }
  EXPECT_TRUE(names_in(dir / "saved").empty());

  // The refused calls did not use up the grant, so the right window can still save.
  auto saved = invoke(chosen, "main");
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(saved.value(), Json(kFileSize));
  EXPECT_EQ(read_file(chosen), body);
  // The choice served that one transfer: the page may not write there again, nor read it back.
  EXPECT_FALSE(services.files->granted("main", chosen));
  auto again = invoke(chosen, "main");
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "write failed: forbidden path: " + chosen);
  // The page hears about the transfer through its channel, ending with the whole file.
  ASSERT_FALSE(channel->messages.empty());
  // The server announced a length for this file, so the total is known and equals what was loaded.
  EXPECT_EQ(channel->messages.back(), (Json{{"loaded", kFileSize}, {"total", kFileSize}}));
}

}  // namespace
}  // namespace orvane::desktop
