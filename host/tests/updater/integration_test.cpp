// The updater against a loopback HTTPS server whose certificate comes from a CA made for the test
// and trusted only through the updater's extra-CA option.

#include <gtest/gtest.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "core/command.hpp"
#include "support.hpp"
#include "updater/commands.hpp"
#include "updater/desktop_updater.hpp"

// POSIX leaves it to the program to declare this; the restart test copies it into the driver's
// environment.
extern char** environ;

using namespace orvane::updater;
using namespace updater_test;
using orvane::Json;

namespace {

// Compared as a whole with the updater's answer, so a change of wording there has to be made here
// too.
constexpr const char* kNoUpdate = "没有可安装的更新，请重新检查";
constexpr const char* kNeedsHttps = "更新地址必须是 HTTPS";

// Keeps the messages in the order they were sent. Both methods take the mutex and messages()
// returns a copy, so a test does not walk the vector while send() grows it.
class RecordingChannel final : public orvane::Channel {
 public:
  void send(const Json& message) override {
    std::lock_guard lock(m_mutex);
    m_messages.push_back(message);
  }
  std::vector<Json> messages() const {
    std::lock_guard lock(m_mutex);
    return m_messages;
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<Json> m_messages;
};

// Notes the program it was asked to start and reports success without starting anything, so an
// install can run to its end inside the test process.
class RecordingRestarter final : public Restarter {
 public:
  orvane::Status restart(const std::filesystem::path& program) override {
    requests.push_back(program);
    return {};
  }
  std::vector<std::filesystem::path> requests;
};

// Everything made once: the test CA and server certificate, two minisign keys, the new program's
// bytes (the marker program) and their signatures, and the HTTPS server.
struct World {
  // Declared first and therefore destroyed last, after the server that was set up from its
  // certificate files.
  TempDir dir;
  KeyPair trusted, other;
  std::string payload, flipped;
  std::string good_sig, other_sig;
  std::unique_ptr<httplib::SSLServer> server;
  std::thread thread;
  int port = 0;
  // Guards the manifest and the signature cache. The server's handler reads the manifest on
  // another thread while a test replaces it. The payload bytes need no lock because they are
  // finished before the server starts.
  std::mutex mutex;
  std::string manifest;
  std::map<std::string, std::string> signatures;  // per signed version, Base64

  // The order matters: signing needs the keys and the payload on disk, and the server comes last
  // so that its handlers see finished data.
  World() {
    make_certificates();
    trusted = make_key_pair(dir.path(), "trusted");
    other = make_key_pair(dir.path(), "other");
    payload = read_file(ORVANE_MARKER_PROGRAM);
    flipped = payload;
    // Changes one bit and keeps the length, so the size check passes and only the signature check
    // can notice.
    flipped[payload.size() / 2] ^= 0x20;
    write_file(dir / "payload", payload);
    good_sig = base64_encode(sign(trusted, dir / "payload", SignMode::Prehashed));
    // The trusted comment names 1.4.4 like the manifests that use this signature, which leaves the
    // key as the only thing wrong with it.
    other_sig = base64_encode(
        sign(other, dir / "payload", SignMode::Prehashed, "timestamp:1700000000\tfile:orvane\tversion:1.4.4"));
    start_server();
  }

  // stop() makes the listening call return, and only then can the join finish. Destroying a thread
  // that was not joined would end the program.
  ~World() {
    server->stop();
    thread.join();
  }

  std::filesystem::path ca_file() const { return dir / "ca.pem"; }

  void make_certificates() {
    const std::string d = quote(dir.path());
    run("cd " + d +
        " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem"
        " -days 2 -subj '/CN=Orvane Updater Test CA' -addext basicConstraints=critical,CA:TRUE"
        " -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null"
        " && openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out server.csr"
        " -subj '/CN=127.0.0.1' 2>/dev/null"
        " && printf 'subjectAltName=IP:127.0.0.1\\nextendedKeyUsage=serverAuth\\n' > server.ext"
        " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2"
        " -extfile server.ext 2>/dev/null");
  }

  void start_server() {
    server = std::make_unique<httplib::SSLServer>((dir / "server.pem").c_str(), (dir / "server.key").c_str());
    server->Get("/update.json", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex);
      res.set_content(manifest, "application/json");
    });
    server->Get("/program", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(payload, "application/octet-stream");
    });
    server->Get("/program-flipped", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(flipped, "application/octet-stream");
    });
    // No Content-Length: chunked transfer in 4 KiB pieces.
    server->Get("/program-chunked", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
        // httplib calls this again with the offset moved on by what was written. A payload of
        // 10,000 bytes would go out as 4096, 4096 and 1808, and the call at offset 10,000 ends the
        // body.
        if (offset >= payload.size()) {
          sink.done();
          return true;
        }
        sink.write(payload.data() + offset, std::min<size_t>(4096, payload.size() - offset));
        return true;
      });
    });
    // Announces the whole size, then the connection drops halfway.
    server->Get("/program-cut", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(payload.size(), "application/octet-stream",
                               [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                 size_t half = payload.size() / 2;
                                 // Returning false abandons a response whose full size was already
                                 // announced. The write below is capped at half - offset, so
                                 // exactly half of the payload is offered before the break.
                                 if (offset >= half) return false;
                                 sink.write(payload.data() + offset, std::min(length, half - offset));
                                 return true;
                               });
    });
    // Longer than any manifest announces: with a Content-Length, and chunked without end.
    server->Get("/program-long", [this](const httplib::Request&, httplib::Response& res) {
      // The body starts with the genuine payload and goes on for another 8 MiB, so only its length
      // is wrong.
      res.set_content(payload + std::string(8 << 20, '\0'), "application/octet-stream");
    });
    server->Get("/program-endless", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
        static const std::string zeros(64 << 10, '\0');
        // Sends the genuine payload first and then zeros for as long as the client takes them.
        // Handing back the result of the write ends the body once the client has hung up.
        if (offset < payload.size()) return sink.write(payload.data() + offset, payload.size() - offset);
        return sink.write(zeros.data(), zeros.size());
      });
    });
    // A slow line that never stalls: one kibibyte every 100 ms, without end.
    server->Get("/program-slow", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        static const std::string piece(1024, 'x');
        return sink.write(piece.data(), piece.size());
      });
    });
    // The system picks a free port, so runs side by side do not collide. Binding before the thread
    // starts means the port is known as soon as url() needs it.
    port = server->bind_to_any_port("127.0.0.1");
    // listen_after_bind() blocks until stop(), hence its own thread. The wait after it keeps the
    // constructor from returning before the server is running.
    thread = std::thread([this] { server->listen_after_bind(); });
    while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }

  // The payload signed by the trusted key with a trusted comment that names `version`, as a
  // release is signed.
  const std::string& signed_as(const std::string& version) {
    // Held through the signing, so one version is signed only once. The mutex is not recursive: a
    // caller that already holds it would deadlock here.
    std::lock_guard lock(mutex);
    auto found = signatures.find(version);
    if (found != signatures.end()) return found->second;
    std::filesystem::path copy = dir / ("payload-" + version);
    write_file(copy, payload);
    std::string sig =
        base64_encode(sign(trusted, copy, SignMode::Prehashed, "timestamp:1700000000\tfile:orvane\tversion:" + version));
    // The reference stays good while other versions are added, because a std::map does not move
    // its entries.
    return signatures.emplace(version, sig).first->second;
  }

  // The text is a finished argument before the lock is taken. That matters because manifest_for()
  // may take the same mutex through signed_as().
  void serve_manifest(std::string text) {
    std::lock_guard lock(mutex);
    manifest = std::move(text);
  }

  // A manifest for `version` whose signature covers that version, unless another is given.
  std::string manifest_for(const std::string& version, const std::string& program_path = "/program",
                           const std::string* signature = nullptr, std::optional<std::uint64_t> size = std::nullopt) {
    // With the default arguments this describes a download that can be installed. Each argument
    // after the version bends one fact: where the program lies, what was signed, or how many bytes
    // are announced.
    Json doc = {{"version", version},
                {"notes", "修复若干问题"},
                {"pub_date", "2025-05-01T08:00:00Z"},
                {"platforms",
                 {{"linux-x86_64",
                   {{"url", url(program_path)},
                    {"size", size.value_or(payload.size())},
                    {"signature", signature ? *signature : signed_as(version)}}}}}};
    return doc.dump();
  }
};

// One World serves the whole suite, so the certificates, keys and server are made once. Its
// manifest carries over from test to test, so each test serves its own before it checks.
World* world = nullptr;

class UpdaterIntegration : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { world = new World(); }
  static void TearDownTestSuite() {
    delete world;
    world = nullptr;
  }

  // Each test starts with the old program in a fresh directory and with nothing pending. The mode
  // 0750 is set so that a test can see whether an install carries it over.
  void SetUp() override {
    installed = dir / "orvane";
    write_file(installed, old_program);
    ::chmod(installed.c_str(), 0750);
    updater = std::make_unique<DesktopUpdater>(settings(world->ca_file()), pending, restarter);
    orvane::register_updater_commands(table, *updater);
  }

  // Reads `installed`, so SetUp() has to set that first. Every comparison in these tests is made
  // against 1.4.3. An empty extra_ca leaves only the system's own trust.
  UpdaterSettings settings(const std::filesystem::path& extra_ca) const {
    UpdaterSettings s;
    s.current_version = "1.4.3";
    s.public_key = world->trusted.public_base64();
    s.installed_program = installed;
    s.https.extra_ca_file = extra_ca;
    return s;
  }

  orvane::Answer call(const std::string& name, Json args) {
    std::optional<orvane::Answer> answer;
    // The answer is read as soon as dispatch returns, so the command must have answered by then.
    table.dispatch(
        name, std::move(args), "main", [&](orvane::Answer a) { answer.emplace(std::move(a)); }, nullptr,
        [this](const Json& handle) -> std::shared_ptr<orvane::Channel> {
          // Only handle 7, the one install() sends, leads to a channel. The member is looked up at
          // the time of the call, so a test can put in a new channel without registering the
          // commands again.
          return handle.at("__channel__") == 7 ? channel : nullptr;
        });
    return std::move(*answer);
  }
  orvane::Answer check(const std::string& url) { return call("desktop_update_check", {{"manifestUrl", url}}); }
  orvane::Answer install() { return call("desktop_update_install", {{"onEvent", {{"__channel__", 7}}}}); }

  // Finds 1.4.4 at the given program path and signature.
  void find_update(const std::string& program_path = "/program", const std::string* signature = nullptr) {
    // A fatal assertion here leaves only this helper; the test that called it goes on with its
    // next line.
    world->serve_manifest(world->manifest_for("1.4.4", program_path, signature));
    auto answer = check(world->url("/update.json"));
    ASSERT_TRUE(answer.ok()) << answer.error();
    ASSERT_TRUE(pending.holds());
  }

  static std::uint64_t sum_of_chunks(const std::vector<Json>& events) {
    std::uint64_t sum = 0;
    for (const auto& e : events) {
      if (e.at("event") == "progress") sum += e.at("data").at("chunkLength").get<std::uint64_t>();
    }
    return sum;
  }

  // Holds nothing but the installed program, so a count of one entry shows that an install left no
  // partial or backup file behind.
  TempDir dir;
  std::filesystem::path installed;
  const std::string old_program = "#!/bin/sh\necho old version\n";
  // Shared with the updater, which is how tests see what a check left behind. It is declared
  // before the updater and so outlives it, as does the restarter.
  PendingDesktopUpdate pending;
  RecordingRestarter restarter;
  std::unique_ptr<DesktopUpdater> updater;
  orvane::CommandTable table;
  std::shared_ptr<RecordingChannel> channel = std::make_shared<RecordingChannel>();
};

TEST_F(UpdaterIntegration, CheckRefusesAddressesThatAreNotHttps) {
  // Something is pending from the start, so the checks below also show that a refused address does
  // not discard it.
  find_update();
  const std::string refused[] = {"http://127.0.0.1:" + std::to_string(world->port) + "/update.json",
                                 "  http://127.0.0.1/update.json  ", "file:///etc/hosts", "ftp://127.0.0.1/update.json"};
  for (const auto& url : refused) {
    SCOPED_TRACE(url);
    auto answer = check(url);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), kNeedsHttps);
    EXPECT_TRUE(pending.holds());
  }
  // These have no usable scheme or, in the last case, no host. They must fail with some other
  // message than the one about HTTPS, and still keep what was pending.
  for (const std::string url : {"", "   ", "not a url", "https://"}) {
    SCOPED_TRACE(url);
    auto answer = check(url);
    ASSERT_FALSE(answer.ok());
    EXPECT_NE(answer.error(), kNeedsHttps);
    EXPECT_FALSE(answer.error().empty());
    EXPECT_TRUE(pending.holds());
  }
}

TEST_F(UpdaterIntegration, CheckAnswersANewerVersionFromATrimmedCapitalisedAddress) {
  world->serve_manifest(world->manifest_for("1.4.4"));
  // The blanks around the address and the capitals in its scheme must not matter.
  auto answer = check(" HTTPS://127.0.0.1:" + std::to_string(world->port) + "/update.json ");
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, (Json{{"version", "1.4.4"}, {"notes", "修复若干问题"}}));
  EXPECT_TRUE(pending.holds());

  Json no_notes = Json::parse(world->manifest_for("1.5.0"));
  // Missing notes are answered as an explicit null, so the answer has the same two fields either
  // way.
  no_notes.erase("notes");
  world->serve_manifest(no_notes.dump());
  answer = check(world->url("/update.json"));
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, (Json{{"version", "1.5.0"}, {"notes", nullptr}}));
}

TEST_F(UpdaterIntegration, CheckComparesWithTheRunningVersion) {
  // 1.4.3-beta is a pre-release and ranks below 1.4.3. 1.10.0 shows that parts are compared as
  // numbers, since as text "1.10.0" would sort before "1.4.3". The last row has to remain an
  // update, because the install after the loop uses it.
  struct Case {
    const char* version;
    bool update;
  } cases[] = {{"1.4.3", false}, {"1.4.2", false}, {"1.4.3-beta", false}, {"1.10.0", true}, {"1.4.4", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    find_update();  // something is pending before each check
    world->serve_manifest(world->manifest_for(c.version));
    auto answer = check(world->url("/update.json"));
    ASSERT_TRUE(answer.ok()) << answer.error();
    // Having no update is a success with a null answer, not an error, and it also clears what was
    // pending before.
    EXPECT_EQ(answer->is_null(), !c.update);
    EXPECT_EQ(pending.holds(), c.update);
  }
  // Found, then nothing found: nothing is left to install.
  auto answer = install();
  ASSERT_TRUE(answer.ok()) << answer.error();  // the last case found 1.4.4 and installed it
  find_update();
  world->serve_manifest(world->manifest_for("1.4.3"));
  ASSERT_TRUE(check(world->url("/update.json")).ok());
  answer = install();
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), kNoUpdate);
}

TEST_F(UpdaterIntegration, ServerCertificateIsTrustedOnlyThroughTheTestCa) {
  find_update();
  // Uses the same pending record but no extra CA, so the request must fail on the certificate. A
  // failed request must leave the earlier find in place.
  DesktopUpdater system_trust_only(settings({}), pending, restarter);
  auto answer = system_trust_only.check(world->url("/update.json"));
  ASSERT_FALSE(answer.ok());
  EXPECT_NE(answer.error().find("Manifest request failed"), std::string::npos) << answer.error();
  EXPECT_TRUE(pending.holds());
}

TEST_F(UpdaterIntegration, BadManifestsFailAndKeepWhatWasPending) {
  std::string bad_sig = "dW50cnVzdGVkIGNvbW1lbnQ6IG5vdGhpbmc=";
  Json no_platform = Json::parse(world->manifest_for("1.4.4"));
  // The right side copies the linux entry before the assignment replaces the object, so the entry
  // itself stays valid and only its platform name is wrong.
  no_platform["platforms"] = {{"darwin-aarch64", no_platform["platforms"]["linux-x86_64"]}};
  Json http_download = Json::parse(world->manifest_for("1.4.4"));
  // The manifest still arrives over HTTPS; only the download address inside it is plain HTTP.
  http_download["platforms"]["linux-x86_64"]["url"] = "http://127.0.0.1:" + std::to_string(world->port) + "/program";
  Json no_version = Json::parse(world->manifest_for("1.4.4"));
  no_version.erase("version");
  struct Case {
    const char* name;
    std::string manifest;
    std::string url_path = "/update.json";
  } cases[] = {
      {"not JSON", "<html>update page</html>"},
      {"JSON but not an object", "[1,2,3]"},
      {"no platform entry", no_platform.dump()},
      {"no version", no_version.dump()},
      {"junk version", world->manifest_for("latest")},
      {"bad signature text", world->manifest_for("1.4.4", "/program", &bad_sig)},
      {"download address is not https", http_download.dump()},
      {"manifest missing on the server", "", "/gone.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts a good update in place before each case, so every failure is tested for keeping it.
    find_update();
    world->serve_manifest(c.manifest);
    auto answer = check(world->url(c.url_path));
    ASSERT_FALSE(answer.ok());
    EXPECT_TRUE(pending.holds());
  }
  // The next good check starts clean.
  world->serve_manifest(world->manifest_for("1.4.5"));
  auto answer = check(world->url("/update.json"));
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer->at("version"), "1.4.5");
  // Checks alone, good or bad, do not touch the installed program.
  EXPECT_EQ(read_file(installed), old_program);
}

TEST_F(UpdaterIntegration, InstallStreamsProgressReplacesTheProgramAndRestarts) {
  // The chunked response has no Content-Length, so its started event must carry null in place of a
  // size.
  struct Case {
    const char* program_path;
    Json content_length;
  } cases[] = {{"/program", world->payload.size()}, {"/program-chunked", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program_path);
    // The previous case replaced the program, so the old one is put back. The channel and the
    // restart list are renewed for the same reason.
    write_file(installed, old_program);
    channel = std::make_shared<RecordingChannel>();
    restarter.requests.clear();
    find_update(c.program_path);

    auto answer = install();
    ASSERT_TRUE(answer.ok()) << answer.error();

    auto events = channel->messages();
    ASSERT_GE(events.size(), 4u);  // started, at least two pieces, finished
    EXPECT_EQ(events.front(), (Json{{"event", "started"}, {"data", {{"contentLength", c.content_length}}}}));
    EXPECT_EQ(events.back(), (Json{{"event", "finished"}}));
    // Starts at 1 and stops before the last entry, leaving out the started and finished events.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) EXPECT_EQ(events[i].at("event"), "progress");
    EXPECT_EQ(sum_of_chunks(events), world->payload.size());

    EXPECT_EQ(read_file(installed), world->payload);
    struct stat st {};
    ASSERT_EQ(::stat(installed.c_str(), &st), 0);
    // The new file must take over the old one's mode. The mask 07777 also covers the setuid,
    // setgid and sticky bits, so none of those may appear.
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    ASSERT_EQ(restarter.requests.size(), 1u);
    EXPECT_EQ(restarter.requests[0], installed);
    EXPECT_FALSE(pending.holds());
    // Nothing but the program is left in its directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
}

TEST_F(UpdaterIntegration, FailedInstallsLeaveTheProgramUntouched) {
  struct Case {
    const char* name;
    const char* program_path;
    const std::string* signature;
    const char* error_part;
  } cases[] = {
      {"a byte changed on the way", "/program-flipped", nullptr, "verification failed"},
      {"download stops midway", "/program-cut", nullptr, "Download request failed"},
      {"download missing", "/gone", nullptr, "Download request failed with status: 404"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The check succeeds in every case, even for an address that does not exist, because the
    // program is first fetched by the install.
    find_update(c.program_path, c.signature);
    auto answer = install();
    ASSERT_FALSE(answer.ok());
    EXPECT_NE(answer.error().find(c.error_part), std::string::npos) << answer.error();
    EXPECT_EQ(read_file(installed), old_program);
    EXPECT_TRUE(restarter.requests.empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    // The taken update is gone: the page has to check again.
    answer = install();
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), kNoUpdate);
  }
  find_update();
  ASSERT_TRUE(install().ok());
  EXPECT_EQ(read_file(installed), world->payload);
}

TEST_F(UpdaterIntegration, InstallWithNothingPendingFails) {
  auto answer = install();
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), kNoUpdate);
  // The refusal comes before any event, so the page sees no started message for an install that
  // never began.
  EXPECT_TRUE(channel->messages().empty());
}

// The manifest is not signed; the version is. An old signed build under a manifest that claims a
// newer version must be neither offered nor installed.
TEST_F(UpdaterIntegration, OffersAndInstallsOnlyTheVersionTheSignatureCovers) {
  // A reference into the signature cache; it stays valid while the manifests below add further
  // versions.
  const std::string& old_build = world->signed_as("1.0.0");
  const std::string no_version = world->good_sig;  // trusted comment without a version
  struct Case {
    const char* name;
    const char* claimed;
    const std::string* signature;
    const char* error_part;
  } refused[] = {
      {"old build claimed as 99.0.0", "99.0.0", &old_build, "1.0.0"},
      {"signature names no version", "1.4.4", &no_version, "version"},
      {"signed by another key", "1.4.4", &world->other_sig, "different key"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    find_update();
    world->serve_manifest(world->manifest_for(c.claimed, "/program", c.signature));
    auto answer = check(world->url("/update.json"));
    ASSERT_FALSE(answer.ok()) << answer->dump();
    EXPECT_NE(answer.error().find(c.error_part), std::string::npos) << answer.error();
    // The refused check kept the 1.4.4 found just before, which could be installed quite properly.
    // Taking it out means the install below has nothing to fall back on.
    pending.take();
    EXPECT_FALSE(install().ok());
    EXPECT_EQ(read_file(installed), old_program);
  }

  // Told honestly, the old build is simply not an update.
  world->serve_manifest(world->manifest_for("1.0.0"));
  // 1.0.0 is older than the running 1.4.3 and manifest and signature agree on it, so the answer is
  // null and not an error.
  auto answer = check(world->url("/update.json"));
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_TRUE(answer->is_null());
  EXPECT_FALSE(pending.holds());

  // Whatever the pending record claims, the install reads the version from the signature again.
  UpdateRelease forged;
  // Putting the record in by hand goes around the check, so only the install's own look at the
  // signature is left to stop it.
  forged.version = "99.0.0";
  forged.parsed_version = *Version::parse("99.0.0");
  forged.url = world->url("/program");
  forged.size = world->payload.size();
  forged.signature = old_build;
  pending.put(forged);
  answer = install();
  ASSERT_FALSE(answer.ok());
  // The message must name the version that was signed, not the 99.0.0 that was claimed.
  EXPECT_NE(answer.error().find("1.0.0"), std::string::npos) << answer.error();
  EXPECT_EQ(read_file(installed), old_program);
  EXPECT_TRUE(restarter.requests.empty());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  // The version answered is the signed one.
  world->serve_manifest(world->manifest_for("1.4.4"));
  answer = check(world->url("/update.json"));
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer->at("version"), "1.4.4");
}

TEST_F(UpdaterIntegration, ManifestIsReadUpToOneMebibyte) {
  const std::size_t limit = 1 << 20;
  // 1,048,576 bytes must still be accepted and 1,048,577 refused, which pins the limit to the
  // byte.
  for (std::size_t size : {limit, limit + 1}) {
    SCOPED_TRACE(size);
    find_update();
    std::string text = world->manifest_for("1.4.5");
    // The manifest has to be shorter than the target, or the subtraction would wrap around.
    text.append(size - text.size(), ' ');  // trailing blanks keep it valid JSON
    world->serve_manifest(text);
    auto answer = check(world->url("/update.json"));
    if (size <= limit) {
      ASSERT_TRUE(answer.ok()) << answer.error();
      EXPECT_EQ(answer->at("version"), "1.4.5");
    } else {
      ASSERT_FALSE(answer.ok());
      EXPECT_NE(answer.error().find("1 MiB"), std::string::npos) << answer.error();
      // Had the oversized manifest been used, this would be 1.4.5.
      EXPECT_EQ(pending.take()->version, "1.4.4");  // the earlier find is kept
    }
  }
}

TEST_F(UpdaterIntegration, DownloadStopsAtTheAnnouncedSize) {
  struct Case {
    const char* name;
    const char* program_path;
    std::uint64_t announced;
    const char* error_part;
  } cases[] = {
      {"longer body with a Content-Length", "/program-long", world->payload.size(), "announced"},
      {"endless chunked body", "/program-endless", world->payload.size(), "announced"},
      {"body shorter than announced", "/program", world->payload.size() + 1, "announced"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    channel = std::make_shared<RecordingChannel>();
    world->serve_manifest(world->manifest_for("1.4.4", c.program_path, nullptr, c.announced));
    ASSERT_TRUE(check(world->url("/update.json")).ok());
    auto answer = install();
    ASSERT_FALSE(answer.ok());
    EXPECT_NE(answer.error().find(c.error_part), std::string::npos) << answer.error();
    // Bytes beyond the announced size must not be reported as progress, so the page's count cannot
    // pass the total.
    EXPECT_LE(sum_of_chunks(channel->messages()), c.announced);
    EXPECT_EQ(read_file(installed), old_program);
    EXPECT_TRUE(restarter.requests.empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
}

TEST_F(UpdaterIntegration, DownloadEndsWithinItsTimeBudget) {
  UpdaterSettings s = settings(world->ca_file());
  s.https.download_budget = std::chrono::seconds(1);
  // Works on the same pending record and restarter as the fixture's updater, but with its own
  // short budget. The check and the install below both go through this one.
  DesktopUpdater hurried(s, pending, restarter);
  // Announces 1 GiB while the server sends at most about 10 KiB a second, so neither the end of
  // the body nor the size limit can be reached before the one-second budget.
  world->serve_manifest(world->manifest_for("1.4.4", "/program-slow", nullptr, std::uint64_t(1) << 30));
  ASSERT_TRUE(hurried.check(world->url("/update.json")).ok());
  const auto started = std::chrono::steady_clock::now();
  auto answer = hurried.install([](const Json&) {});
  ASSERT_FALSE(answer.ok());
  // The bound is far above the one-second budget, which leaves room for a slow machine but still
  // catches a download that runs on without end.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  EXPECT_NE(answer.error().find("time"), std::string::npos) << answer.error();
  EXPECT_EQ(read_file(installed), old_program);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(UpdaterIntegration, GoneChannelDoesNotStopTheInstall) {
  class GoneChannel final : public orvane::Channel {
   public:
    // Every send throws, the first event included; the install has to carry on regardless.
    void send(const Json&) override { throw std::runtime_error("page closed"); }
  };
  channel.reset();
  table = orvane::CommandTable();
  orvane::register_updater_commands(table, *updater);
  find_update();
  std::optional<orvane::Answer> answer;
  // This resolver ignores the handle and always hands out a channel that throws, so the number 1
  // has no meaning of its own.
  table.dispatch(
      "desktop_update_install", {{"onEvent", {{"__channel__", 1}}}}, "main",
      [&](orvane::Answer a) { answer.emplace(std::move(a)); }, nullptr,
      [](const Json&) -> std::shared_ptr<orvane::Channel> { return std::make_shared<GoneChannel>(); });
  ASSERT_TRUE(answer->ok()) << answer->error();
  EXPECT_EQ(read_file(installed), world->payload);
}

// The whole path in a separate process that plays the app: it holds the instance lock, installs,
// and ends; the new program then starts and takes the same lock.
TEST_F(UpdaterIntegration, RestartStartsTheNewProgramAfterTheOldProcessEnds) {
  std::filesystem::create_directories(dir / "instances");
  std::filesystem::path lock = dir / "instances" / "default.lock";
  std::filesystem::path marker = dir / "marker.txt";
  ::chmod(installed.c_str(), 0755);
  world->serve_manifest(world->manifest_for("1.4.4"));

  std::string marker_env = "ORVANE_UPDATER_TEST_MARKER=" + marker.string();
  std::string lock_env = "ORVANE_UPDATER_TEST_LOCK=" + lock.string();
  std::vector<std::string> env_strings = {marker_env, lock_env};
  for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
  // The pointers lead into env_strings, so they are collected only after the last string was
  // added; growing that vector could move the strings. The list ends with a null pointer, as
  // posix_spawn expects, and so does argv below.
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The driver gets these by position: manifest address, CA file, public key, installed program
  // and lock file. The first entry is also the path that is started.
  std::vector<std::string> args = {ORVANE_RESTART_DRIVER, world->url("/update.json"), world->ca_file().string(),
                                   world->trusted.public_base64(), installed.string(), lock.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t driver = 0;
  ASSERT_EQ(::posix_spawn(&driver, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
  int status = 0;
  // Waits for the process that plays the old app to end, and the status checks below require a
  // normal exit with code 0.
  ASSERT_EQ(::waitpid(driver, &status, 0), driver);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the driver did not end through the restart";

  // The new program is not a child of this test and cannot be waited for, so its marker file is
  // polled every 20 ms for up to ten seconds.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(std::filesystem::exists(marker)) << "the new program did not run";
  std::string text = read_file(marker);
  EXPECT_NE(text.find("lock=held"), std::string::npos) << text;
  EXPECT_NE(text.find("args=--restarted from-1.4.3"), std::string::npos) << text;
  // The new program must run as a process of its own, not under the driver's id. The line break in
  // the search text keeps an id such as 12 from matching 123.
  EXPECT_EQ(text.find("pid=" + std::to_string(driver) + "\n"), std::string::npos) << text;
  EXPECT_EQ(read_file(installed), world->payload);
}

}  // namespace
