// The guarded fetch: which addresses it refuses, and how it follows redirects, caps bodies and
// keeps its time limits, against a server on 127.0.0.1.

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <vector>
#include <chrono>
#include <string>
#include <thread>

#include "loopback_server.hpp"
#include "net/fetch.hpp"

namespace {

using orvane::net::AddressClass;
using orvane::net::BodyLimit;
using orvane::net::FetchErrorKind;
using orvane::net::FetchRequest;
using orvane::test::LoopbackServer;

// Percent-encodes everything except letters, digits and - . _ ~, so that a whole URL fits in one
// query value: a colon becomes %3A, and a ? or & in the target cannot end the parameter early.
std::string encode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The bytes must be unsigned: a negative char would be an invalid argument to isalnum and a
  // negative index into hex. Byte 0xE4 gives hex[14] and hex[4], so %E4.
  for (const unsigned char c : text) {
    if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

TEST(AddressPolicy, ClassifiesAddressesByRange) {
  struct Case {
    const char* ip;
    AddressClass expected;
  };
  const Case cases[] = {
      {"93.184.216.34", AddressClass::Public},
      {"8.8.8.8", AddressClass::Public},
      {"2606:4700::1111", AddressClass::Public},
      {"2002:5db8:d822::1", AddressClass::Public},  // 6to4 of a public address
      {"127.0.0.1", AddressClass::Loopback},
      {"127.255.0.9", AddressClass::Loopback},
      {"::1", AddressClass::Loopback},
      {"::ffff:127.0.0.1", AddressClass::Loopback},  // mapped
      {"::127.0.0.1", AddressClass::Loopback},        // compatible
      {"10.1.2.3", AddressClass::Private},
      {"172.16.0.1", AddressClass::Private},
      {"172.31.255.255", AddressClass::Private},
      {"172.32.0.1", AddressClass::Public},
      {"192.168.1.1", AddressClass::Private},
      {"100.64.0.1", AddressClass::Private},
      {"::ffff:192.168.0.10", AddressClass::Private},
      {"::ffff:10.0.0.1", AddressClass::Private},
      {"64:ff9b::10.0.0.1", AddressClass::Private},  // NAT64
      {"64:ff9b::8.8.8.8", AddressClass::Public},    // NAT64 of a public address
      {"64:ff9b:1::808:808", AddressClass::Private},  // local NAT64, whatever it carries
      {"64:ff9b:1:ffff:ffff::1", AddressClass::Private},
      {"64:ff9b:2::1", AddressClass::Public},
      {"2002:c0a8:0101::1", AddressClass::Private},  // 6to4 of 192.168.1.1
      {"fec0::1", AddressClass::Private},
      {"169.254.169.254", AddressClass::LinkLocal},
      {"fe80::1", AddressClass::LinkLocal},
      {"fe80::1%lo", AddressClass::LinkLocal},
      {"::ffff:169.254.1.1", AddressClass::LinkLocal},
      {"fc00::1", AddressClass::UniqueLocal},
      {"fd12:3456:789a::1", AddressClass::UniqueLocal},
      {"224.0.0.1", AddressClass::Multicast},
      {"239.255.255.250", AddressClass::Multicast},
      {"ff02::1", AddressClass::Multicast},
      {"0.0.0.0", AddressClass::Unspecified},
      {"0.1.2.3", AddressClass::Unspecified},
      {"::", AddressClass::Unspecified},
      {"::ffff:0.0.0.0", AddressClass::Unspecified},
      // ::ffff:0:0:0/96, the translated form, carries an IPv4 address like the mapped one.
      {"::ffff:0:127.0.0.1", AddressClass::Loopback},
      {"::ffff:0:7f00:1", AddressClass::Loopback},
      {"::ffff:0:10.0.0.1", AddressClass::Private},
      {"::ffff:0:192.168.1.1", AddressClass::Private},
      {"::ffff:0:169.254.169.254", AddressClass::LinkLocal},
      {"::ffff:0:0.0.0.0", AddressClass::Unspecified},
      {"::ffff:0:8.8.8.8", AddressClass::Public},
      {"255.255.255.255", AddressClass::Reserved},
      {"240.0.0.1", AddressClass::Reserved},
      {"192.0.0.1", AddressClass::Reserved},  // IETF protocol assignments
      {"192.0.0.255", AddressClass::Reserved},
      {"192.0.1.1", AddressClass::Public},
      {"::ffff:192.0.0.170", AddressClass::Reserved},
      {"198.18.0.1", AddressClass::Reserved},  // benchmarking
      {"198.19.255.255", AddressClass::Reserved},
      {"198.17.255.255", AddressClass::Public},
      {"198.20.0.0", AddressClass::Public},
      {"example.com", AddressClass::Reserved},
      {"", AddressClass::Reserved},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ip);
    EXPECT_EQ(orvane::net::classify_address(c.ip), c.expected);
  }
}

TEST(AddressPolicy, OnlyPublicAndOptionallyLoopbackPass) {
  EXPECT_TRUE(orvane::net::address_allowed(AddressClass::Public, false));
  EXPECT_FALSE(orvane::net::address_allowed(AddressClass::Loopback, false));
  EXPECT_TRUE(orvane::net::address_allowed(AddressClass::Loopback, true));
  // The flag is true here on purpose: permission for loopback must not open any of these other
  // classes.
  for (const auto cls : {AddressClass::Private, AddressClass::LinkLocal, AddressClass::UniqueLocal,
                         AddressClass::Multicast, AddressClass::Unspecified, AddressClass::Reserved}) {
    SCOPED_TRACE(std::string(orvane::net::address_class_name(cls)));
    EXPECT_FALSE(orvane::net::address_allowed(cls, true));
  }
}

// Tests that need to reach the server on 127.0.0.1 run only in development builds; in a release
// build the refusing tests still run.
bool needs_loopback_build() {
  // Reads the name of the running test, so it must be called while one runs, as SetUp does;
  // outside a test there is no current test info.
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // The test name decides: one with RefusingMode in it runs in every build, and the others are
  // skipped when the build forbids loopback. Renaming a test can therefore change where it runs.
  return name.find("RefusingMode") == std::string::npos && !orvane::net::loopback_allowed_by_build();
}

// Each test gets a new fixture, and with it its own server and counters starting at zero. The
// handlers capture this fixture and report through its members what the server side saw, which the
// client's result alone cannot show.
class GuardedFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp leaves before the server starts, and the test body does not run.
    if (needs_loopback_build()) GTEST_SKIP() << "needs -DORVANE_ALLOW_LOOPBACK_FETCH=ON";
    auto& r = server.routes();
    r.Get("/ok", [this](const httplib::Request& req, httplib::Response& res) {
      // Counts requests that reached this handler, so a test can prove that a refused fetch sent
      // nothing here.
      ++hits;
      last_user_agent = req.get_header_value("User-Agent");
      res.set_content("hello", "text/plain");
    });
    r.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    // Counts down by redirecting to the next lower number: /hop/2 leads to /hop/1, then /hop/0,
    // which answers. The number in the path is thus the number of redirects a client must follow.
    r.Get(R"(/hop/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      const int left = std::stoi(req.matches[1]);
      if (left == 0) {
        res.set_content("landed", "text/plain");
      } else {
        res.set_redirect(server.url("/hop/" + std::to_string(left - 1)));
      }
    });
    // Sends the client to whatever target it named, which lets a test aim the second hop at an
    // address this server does not own.
    r.Get("/to", [](const httplib::Request& req, httplib::Response& res) {
      res.set_redirect(req.get_param_value("target"));
    });
    // A body set in one piece goes out with a Content-Length, so the client can know the size
    // before reading.
    r.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(300 * 1024, 'x'), "text/plain");
    });
    // Chunked, so no length is announced and a client can discover the size only by reading. One
    // call of the provider writes in a loop until the client goes away or the full amount is sent.
    r.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink& sink) {
        const std::string chunk(16 * 1024, 'y');
        while (served < kEndless) {
          // A failed write means the connection is gone; returning false ends the response.
          if (!sink.write(chunk.data(), chunk.size())) {
            endless_stopped = true;
            return false;
          }
          served += chunk.size();
        }
        // Reached only if the client took everything. served then equals kEndless, since 256 MiB
        // is an exact number of 16 KiB chunks, and the test's check for less fails.
        sink.done();
        endless_stopped = true;
        return true;
      });
    });
    // Holds back the headers as well as the body, so the client's wait for a response is what runs
    // out.
    r.Get("/slow-head", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      res.set_content("late", "text/plain");
    });
    r.Get("/slow-body", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
        // The offset is the number of body bytes written so far: 0 on the first call, which sends
        // its five bytes at once, and 5 on the second, which stalls. Headers and a first piece
        // therefore arrive in time and only the rest is late.
        if (offset == 0) {
          sink.write("start", 5);
          return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        sink.done();
        return true;
      });
    });
    // The routes are all in place before the server begins to accept requests.
    server.start();
  }

  // Common starting point for the tests. The cap of 1 MiB is above the 300 KiB of /big, so a cap
  // takes effect there only where a test lowers it. Redirect limit, time limits and the choice at
  // the cap stay at their defaults, and some tests rely on those.
  FetchRequest request(const std::string& path) {
    FetchRequest req;
    req.url = server.url(path);
    req.max_body_bytes = 1024 * 1024;
    return req;
  }

  // Far more than socket buffers can swallow, so a client that stops reading is noticed long
  // before the stream ends.
  static constexpr std::size_t kEndless = 256u * 1024u * 1024u;
  LoopbackServer server;
  // Atomic because the handlers run on the server's threads while the test reads the values from
  // its own.
  std::atomic<int> hits{0};
  std::atomic<std::size_t> served{0};
  std::atomic<bool> endless_stopped{false};
  std::string last_user_agent;
};

TEST_F(GuardedFetch, FetchesFromLoopbackWhenAllowed) {
  FetchRequest req = request("/ok");
  // The name is given in lower case and read by the handler as User-Agent; header names do not
  // depend on case.
  req.headers = {{"user-agent", "orvane-test/1"}};
  const auto result = orvane::net::fetch(req);
  // The streamed text is evaluated only when the assertion fails, so error() is not called on a
  // good result.
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->body, "hello");
  EXPECT_EQ(result->connected_address, "127.0.0.1");
  EXPECT_EQ(result->header("Content-Type").value_or(""), "text/plain");
  EXPECT_EQ(last_user_agent, "orvane-test/1");
}

TEST_F(GuardedFetch, RefusingModeNeverConnectsToLoopback) {
  const std::string port = std::to_string(server.port());
  for (const std::string& url : std::vector<std::string>{server.url("/ok"), "http://localhost:" + port + "/ok",
                                "http://[::ffff:127.0.0.1]:" + port + "/ok", "http://0.0.0.0:" + port + "/ok",
                                "http://[::1]:" + port + "/ok", "http://2130706433:" + port + "/ok"}) {
    SCOPED_TRACE(url);
    FetchRequest req = request("/ok");
    req.url = url;
    req.allow_loopback = false;
    const auto result = orvane::net::fetch(req);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, FetchErrorKind::RefusedAddress) << result.error().message;
  }
  // An error alone could also follow a request already sent; zero hits shows that none arrived at
  // the handler.
  EXPECT_EQ(hits.load(), 0);
}

TEST_F(GuardedFetch, RedirectToARefusedAddressIsRefused) {
  // The redirect targets are refused before any connection is made, so nothing leaves the machine.
  for (const std::string& target : std::vector<std::string>{"http://10.255.255.1/x", "http://169.254.169.254/latest/meta-data",
                                   "http://[fd00::1]/x", "http://[::ffff:192.168.1.1]/x", "http://[fe80::1]/x",
                                   "http://224.0.0.1/x"}) {
    SCOPED_TRACE(target);
    // The first hop to the local server is allowed here, so the refusal can come only from the
    // redirect target. This shows that the address check is repeated for a redirect.
    const auto result = orvane::net::fetch(request("/to?target=" + encode(target)));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, FetchErrorKind::RefusedAddress) << result.error().message;
  }
}

TEST_F(GuardedFetch, RedirectToLoopbackIsRefusedInRefusingMode) {
  // A public first hop cannot be simulated here, so the refusing mode is checked on the hop itself:
  // a loopback redirect target is refused like the first URL.
  FetchRequest req = request("/to?target=" + encode(server.url("/ok")));
  req.allow_loopback = false;
  const auto result = orvane::net::fetch(req);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, FetchErrorKind::RefusedAddress);
  EXPECT_EQ(hits.load(), 0);
}

TEST_F(GuardedFetch, OnlyHttpAndHttps) {
  for (const std::string& url : std::vector<std::string>{"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/x",
                                "dict://127.0.0.1:11211/stat"}) {
    SCOPED_TRACE(url);
    FetchRequest req = request("/ok");
    req.url = url;
    const auto result = orvane::net::fetch(req);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, FetchErrorKind::Protocol) << result.error().message;
  }
  // The scheme rule holds for a redirect too: an http page must not lead the fetch to a local
  // file.
  const auto redirected = orvane::net::fetch(request("/to?target=" + encode("file:///etc/passwd")));
  ASSERT_FALSE(redirected.ok());
  EXPECT_EQ(redirected.error().kind, FetchErrorKind::Protocol) << redirected.error().message;
}

TEST_F(GuardedFetch, FollowsAtMostTheAllowedRedirects) {
  // Five redirects are the default limit and still succeed: /hop/5 down to /hop/0 takes six
  // requests. final_url names the last of them, not the URL asked for.
  const auto five = orvane::net::fetch(request("/hop/5"));
  ASSERT_TRUE(five.ok()) << five.error().message;
  EXPECT_EQ(five->body, "landed");
  EXPECT_EQ(five->final_url, server.url("/hop/0"));

  // One more step needs a sixth redirect, and the fetch fails instead of returning the redirect
  // response.
  const auto six = orvane::net::fetch(request("/hop/6"));
  ASSERT_FALSE(six.ok());
  EXPECT_EQ(six.error().kind, FetchErrorKind::TooManyRedirects);
}

TEST_F(GuardedFetch, ErrorStatusAnswersWithoutItsBody) {
  const auto result = orvane::net::fetch(request("/missing"));
  // ok() tells whether an answer came, not whether it was a good one; callers must look at status
  // themselves. The body of an error answer is left out unless the request asks for it.
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(result->status, 404);
  EXPECT_TRUE(result->body.empty());
  EXPECT_EQ(orvane::net::status_text(result->status), "404 Not Found");

  FetchRequest with_body = request("/missing");
  with_body.read_error_bodies = true;
  EXPECT_EQ(orvane::net::fetch(with_body)->body, "not here");
}

TEST_F(GuardedFetch, BodyCapTruncatesOrFails) {
  FetchRequest truncate = request("/big");
  // Truncating counts as success: the result holds exactly the first 1000 bytes, and
  // body_truncated is the sign that more existed.
  truncate.max_body_bytes = 1000;
  truncate.on_body_limit = BodyLimit::Truncate;
  const auto cut = orvane::net::fetch(truncate);
  ASSERT_TRUE(cut.ok()) << cut.error().message;
  EXPECT_EQ(cut->body.size(), 1000u);
  EXPECT_TRUE(cut->body_truncated);

  FetchRequest fail = request("/big");  // Content-Length announces more than the cap
  fail.max_body_bytes = 1000;
  const auto refused = orvane::net::fetch(fail);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, FetchErrorKind::TooLarge);

  // The cap is inclusive. A body of exactly 307200 bytes fits a cap of 307200, even though the
  // default choice at the limit is to fail.
  FetchRequest exact = request("/big");
  exact.max_body_bytes = 300 * 1024;
  const auto whole = orvane::net::fetch(exact);
  ASSERT_TRUE(whole.ok());
  EXPECT_FALSE(whole->body_truncated);
  EXPECT_EQ(whole->body.size(), 300u * 1024u);
}

TEST_F(GuardedFetch, CapStopsAnEndlessBody) {
  for (const BodyLimit mode : {BodyLimit::Truncate, BodyLimit::Fail}) {
    // Both modes share the fixture's counters, so they are reset before each request; otherwise
    // the second round would see the first one's stop.
    served = 0;
    endless_stopped = false;
    FetchRequest req = request("/endless");
    // With chunks of 16 KiB this is twelve and a half of them, so the cut falls inside a chunk and
    // the result must still be exact.
    req.max_body_bytes = 200 * 1024;
    req.on_body_limit = mode;
    const auto result = orvane::net::fetch(req);
    if (mode == BodyLimit::Truncate) {
      ASSERT_TRUE(result.ok()) << result.error().message;
      EXPECT_EQ(result->body.size(), 200u * 1024u);
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().kind, FetchErrorKind::TooLarge);
    }
    // The server notices the closed connection long before it could send the whole stream.
    for (int i = 0; i < 400 && !endless_stopped; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The client can return before the server's next write fails, hence the wait above: up to 400
    // steps of 5 ms, two seconds in all.
    EXPECT_TRUE(endless_stopped.load());
    EXPECT_LT(served.load(), kEndless);
  }
}

TEST_F(GuardedFetch, TimeLimits) {
  FetchRequest head = request("/slow-head");
  head.response_timeout = std::chrono::milliseconds(300);
  // The handler sleeps for 1500 ms and the limit is 300 ms. The bound of 1200 ms lies between
  // them, leaving room for a slow machine while proving that the fetch did not wait for the
  // answer.
  const auto started = std::chrono::steady_clock::now();
  const auto late_head = orvane::net::fetch(head);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1200));
  ASSERT_FALSE(late_head.ok());
  EXPECT_EQ(late_head.error().kind, FetchErrorKind::Timeout);

  FetchRequest body = request("/slow-body");
  body.body_timeout = std::chrono::milliseconds(300);
  const auto late_body = orvane::net::fetch(body);
  ASSERT_FALSE(late_body.ok());
  EXPECT_EQ(late_body.error().kind, FetchErrorKind::Timeout);
  // Both limits report the same kind, so the message is what shows that the body limit ran out,
  // not the one for the response.
  EXPECT_NE(late_body.error().message.find("body"), std::string::npos);
}

}  // namespace
