// The link-preview fetcher and its command against a page server on 127.0.0.1.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "core/base64.hpp"
#include "link_preview/commands.hpp"
#include "link_preview/fetcher.hpp"
#include "loopback_server.hpp"

namespace {

using namespace orvane::link_preview;
using orvane::test::LoopbackServer;

// A 1 x 1 PNG, as small as an icon gets.
const std::string kIconPng(
    "\x89PNG\x0d\x0a\x1a\x0a\x00\x00\x00\x0dIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0dIDATx\x9c" "c\xf8\xcf\xc0\xf0\x1f\x00\x05\x00\x01\xff\x89\x99=\x1d\x00\x00\x00\x00IEND\xae" "B`\x82",
    70);

class LinkPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    if (!orvane::net::loopback_allowed_by_build() && name.find("RefusingBuild") == std::string::npos) {
      GTEST_SKIP() << "needs -DORVANE_ALLOW_LOOPBACK_FETCH=ON";
    }
    auto& r = server.routes();
    r.Get("/start", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/site/docs/page"); });
    r.Get("/site/docs/page", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"(<html><head><title>Plain title</title>
<meta property="og:title" content="Card &amp;lt;b&amp;gt; title">
<meta name="description" content="Only the name form">
<meta content="The og description" property="og:description">
<link rel="shortcut icon" href="../img/fav.png?a=1&amp;b=2">
</head><body>hi</body></html>)",
                      "text/html");
    });
    r.Get("/site/img/fav.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kIconPng, "image/png");
    });
    r.Get("/icons/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      ++icon_page_hits;
      res.set_content("<link rel=\"icon\" href=\"" + req.get_param_value("href") + "\"><title>" +
                          std::string(req.matches[1]) + "</title>",
                      "text/html");
    });
    r.Get("/as-html.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><script>alert(1)</script></html>", "image/png");
    });
    r.Get("/icon.svg", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"(<svg xmlns="http://www.w3.org/2000/svg"><script>alert(1)</script></svg>)", "image/svg+xml");
    });
    r.Get("/huge.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kIconPng + std::string(kIconBytes, '\0'), "image/png");
    });
    r.Get("/favicon.ico", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string("\0\0\1\0\1\0", 6) + std::string(40, 'i'), "image/x-icon");
    });
    r.Get("/headers", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      seen_headers = req.headers;
      res.set_content("<title>Headers</title>", "text/html");
    });
    r.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      const int left = std::stoi(req.matches[1]);
      if (left == 0) {
        res.set_content("<title>After the hops</title>", "text/html");
      } else {
        res.set_redirect("/hop/" + std::to_string(left - 1));
      }
    });
    r.Get("/plain", [this](const httplib::Request&, httplib::Response& res) {
      ++hits;
      res.set_content("<title>Plain http</title>", "text/html");
    });
    r.Get("/late-title", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/html", [this](std::size_t, httplib::DataSink& sink) {
        const std::string padding(8 * 1024, ' ');
        std::string head = "<html><head>";
        if (!sink.write(head.data(), head.size())) return finish_late(false);
        for (std::size_t sent = head.size(); sent < 210 * 1024; sent += padding.size()) {
          if (!sink.write(padding.data(), padding.size())) return finish_late(false);
        }
        const std::string title = "<title>Too late</title>";
        if (!sink.write(title.data(), title.size())) return finish_late(false);
        for (std::size_t extra = 0; extra < kLateTail; extra += padding.size()) {
          if (!sink.write(padding.data(), padding.size())) return finish_late(false);
        }
        sink.done();
        return finish_late(true);
      });
    });
    r.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("<title>Not found page</title>", "text/html");
    });
    r.Get("/blank", [](const httplib::Request&, httplib::Response& res) { res.set_content(" \n\t ", "text/html"); });
    r.Get("/to-blank", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/blank"); });
    r.Get("/bare", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<p>no head at all, caf\xE9</p><link href=\"/x.ico\" rel=\"icon\">", "text/html");
    });
    r.Get("/long-title", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<title>" + std::string(201, 'x') + "</title>", "text/html");
    });
    server.start();
  }

  bool finish_late(bool completed) {
    late_completed = completed;
    late_finished = true;
    return completed;
  }

  std::string host() const { return "127.0.0.1"; }

  static constexpr std::size_t kLateTail = 64u * 1024u * 1024u;
  LoopbackServer server;
  std::mutex mutex;
  httplib::Headers seen_headers;
  std::atomic<int> hits{0};
  std::atomic<int> icon_page_hits{0};
  std::atomic<bool> late_finished{false};
  std::atomic<bool> late_completed{false};
};

TEST_F(LinkPreview, CardFromMetaTagsAndARelativeIconAfterARedirect) {
  const auto meta = fetch_url_preview_meta_impl(server.url("/start"));
  ASSERT_TRUE(meta.ok()) << meta.error();
  EXPECT_EQ(meta->href, server.url("/site/docs/page"));
  EXPECT_EQ(meta->title, "Card <b> title");  // "&amp;lt;" decodes to "<"
  EXPECT_EQ(meta->description, "The og description");
  // The icon the page names, fetched by the host: the card's page never loads an address itself.
  EXPECT_EQ(meta->icon_url, "data:image/png;base64," + orvane::base64::encode(kIconPng));
}

TEST_F(LinkPreview, IconsOnlyFromHttpAndHttpsAndOnlyAsImages) {
  struct Case {
    const char* name;
    std::string href;
    std::string expected;
  };
  const Case cases[] = {
      {"javascript", "javascript:alert(1)", ""},
      {"file", "file:///etc/passwd", ""},
      {"data", "data:text/html,<script>alert(1)</script>", ""},
      {"link-local", "http://169.254.169.254/latest/meta-data/icon.png", ""},
      {"private", "http://10.0.0.1/icon.png", ""},
      {"html served as png", server.url("/as-html.png"), ""},
      {"svg", server.url("/icon.svg"), ""},
      {"larger than a page", server.url("/huge.png"), ""},
      {"missing", server.url("/no-such-icon.png"), ""},
      {"png", server.url("/site/img/fav.png"), "data:image/png;base64," + orvane::base64::encode(kIconPng)},
      {"ico, relative", "/favicon.ico",
       "data:image/x-icon;base64," + orvane::base64::encode(std::string("\0\0\1\0\1\0", 6) + std::string(40, 'i'))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    httplib::Params params{{"href", c.href}};
    const auto meta = fetch_url_preview_meta_impl(server.url("/icons/x?") + httplib::detail::params_to_query_str(params));
    ASSERT_TRUE(meta.ok()) << meta.error();
    EXPECT_EQ(meta->title, "x");  // the page itself was read
    EXPECT_EQ(meta->icon_url, c.expected);
  }
  EXPECT_EQ(icon_page_hits.load(), static_cast<int>(std::size(cases)));

  // The same rules hold for the icon fetch on its own.
  EXPECT_EQ(fetch_icon_data_url("javascript:alert(1)"), "");
  EXPECT_EQ(fetch_icon_data_url("/site/img/fav.png"), "");  // not absolute
  EXPECT_EQ(fetch_icon_data_url(server.url("/site/img/fav.png")).rfind("data:image/png;base64,", 0), 0u);
}

TEST_F(LinkPreview, SendsTheFixedUserAgentAndHeaders) {
  ASSERT_TRUE(fetch_url_preview_meta_impl(server.url("/headers")).ok());
  std::lock_guard lock(mutex);
  std::set<std::string> names;
  for (const auto& [name, value] : seen_headers) {
    if (name.rfind("REMOTE_", 0) == 0 || name.rfind("LOCAL_", 0) == 0) continue;  // the server's own notes
    names.insert(name);
  }
  EXPECT_EQ(names, (std::set<std::string>{"Host", "user-agent", "accept", "accept-language", "cache-control"}));
  const auto header = [this](const char* name) {
    const auto it = seen_headers.find(name);
    return it == seen_headers.end() ? std::string("<absent>") : it->second;
  };
  EXPECT_EQ(header("user-agent"), kUserAgent);
  EXPECT_EQ(header("accept"), "text/html,application/xhtml+xml");
  EXPECT_EQ(header("accept-language"), "zh-CN,zh;q=0.9,en;q=0.6");
  EXPECT_EQ(header("cache-control"), "no-cache");
}

TEST_F(LinkPreview, FiveRedirectsArriveAndSixGiveTheFallbackCard) {
  const auto five = fetch_url_preview_meta_impl(server.url("/hop/5"));
  ASSERT_TRUE(five.ok());
  EXPECT_EQ(five->href, server.url("/hop/0"));
  EXPECT_EQ(five->title, "After the hops");

  const auto six = fetch_url_preview_meta_impl(server.url("/hop/6"));
  ASSERT_TRUE(six.ok());
  EXPECT_EQ(*six, (UrlPreviewMeta{server.url("/hop/6"), host(), host(), ""}));
}

TEST_F(LinkPreview, SchemelessLinkServedOnlyOverHttp) {
  // "https://" is tried first and fails (the server speaks plain http), then "http://".
  const auto meta = fetch_url_preview_meta_impl("127.0.0.1:" + std::to_string(server.port()) + "/plain");
  ASSERT_TRUE(meta.ok());
  EXPECT_EQ(meta->href, server.url("/plain"));
  EXPECT_EQ(meta->href.rfind("http://", 0), 0u);
  EXPECT_EQ(meta->title, "Plain http");
}

TEST_F(LinkPreview, ATitleAfterTheFirst200KiBIsNotSeenAndTheReadStops) {
  const auto meta = fetch_url_preview_meta_impl(server.url("/late-title"));
  ASSERT_TRUE(meta.ok());
  EXPECT_EQ(meta->title, host());
  EXPECT_EQ(meta->description, host());
  for (int i = 0; i < 400 && !late_finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(late_finished.load());
  EXPECT_FALSE(late_completed.load()) << "the server could send the whole 64 MiB page";
}

TEST_F(LinkPreview, CardsFromPagesWithoutMetaTags) {
  struct Case {
    const char* path;
    UrlPreviewMeta expected;
  };
  const std::string p = std::to_string(server.port());
  const Case cases[] = {
      // Latin-1 bytes decode to U+FFFD; an icon link with href before rel is not taken. The
      // site's /favicon.ico stands in for it: made from the host alone, without the port, it is
      // not this server's, and nothing answers there.
      {"/bare", {server.url("/bare"), "127.0.0.1", "127.0.0.1", ""}},
      {"/long-title", {server.url("/long-title"), "127.0.0.1", "127.0.0.1", ""}},
      // A 404 is dropped unread; the https form does not answer: the card of the link itself.
      {"/missing", {server.url("/missing"), "127.0.0.1", "127.0.0.1", ""}},
      // A blank 2xx body: the card of the URL the redirect reached.
      {"/to-blank", {server.url("/blank"), "127.0.0.1", "127.0.0.1", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto meta = fetch_url_preview_meta_impl(server.url(c.path));
    ASSERT_TRUE(meta.ok());
    EXPECT_EQ(*meta, c.expected);
  }
}

TEST_F(LinkPreview, InputsWithoutAFetchablePage) {
  struct Case {
    const char* input;
    std::optional<UrlPreviewMeta> expected;  // none: the error "invalid url"
  };
  const Case cases[] = {
      {"", std::nullopt},
      {" \t\n\xE3\x80\x80", std::nullopt},
      {"has spaces inside", std::nullopt},
      // Nothing is fetched for these; their cards carry no icon address at all.
      {"file:///etc/passwd", UrlPreviewMeta{"file:///etc/passwd", "file:///etc/passwd", "file:///etc/passwd", ""}},
      {"javascript:alert(1)",
       UrlPreviewMeta{"javascript:alert(1)", "javascript:alert(1)", "javascript:alert(1)", ""}},
      {"gopher://127.0.0.1/x", UrlPreviewMeta{"gopher://127.0.0.1/x", "127.0.0.1", "127.0.0.1", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto meta = fetch_url_preview_meta_impl(c.input);
    if (!c.expected) {
      ASSERT_FALSE(meta.ok());
      EXPECT_EQ(meta.error(), "invalid url");
    } else {
      ASSERT_TRUE(meta.ok()) << meta.error();
      EXPECT_EQ(*meta, *c.expected);
    }
  }
}

TEST_F(LinkPreview, LoopbackLinkInARefusingBuildGivesTheFallbackCard) {
  FetchOptions release_like;
  release_like.allow_loopback = false;
  const auto meta = fetch_url_preview_meta_impl(server.url("/plain"), release_like);
  ASSERT_TRUE(meta.ok());
  EXPECT_EQ(*meta, (UrlPreviewMeta{server.url("/plain"), host(), host(), ""}));
  EXPECT_EQ(hits.load(), 0);
}

TEST_F(LinkPreview, CommandReadsTrimsAndAnswersTheCard) {
  orvane::CommandTable table;
  LinkPreviewService service;
  register_link_preview_commands(table, service);

  const auto call = [&table](orvane::Json args) {
    std::optional<orvane::Answer> answer;
    table.dispatch("fetch_url_preview_meta", std::move(args), "main",
                   [&answer](orvane::Answer a) { answer.emplace(std::move(a)); },
                   [](std::function<void()> job) { job(); });
    return answer;
  };

  const auto ok = call({{"url", " \t" + server.url("/plain") + "\n "}});
  ASSERT_TRUE(ok && ok->ok());
  EXPECT_EQ(ok->value(), (orvane::Json{{"href", server.url("/plain")},
                                       {"title", "Plain http"},
                                       {"description", "127.0.0.1"},
                                       {"iconUrl", ""}}));

  const auto blank = call({{"url", "   "}});
  ASSERT_TRUE(blank && !blank->ok());
  EXPECT_EQ(blank->error(), "invalid url");

  const int before = hits;
  const auto missing = call(orvane::Json::object());
  ASSERT_TRUE(missing && !missing->ok());
  EXPECT_EQ(missing->error(),
            "invalid args `url` for command `fetch_url_preview_meta`: command fetch_url_preview_meta missing required "
            "key url");
  const auto wrong_type = call({{"url", 42}});
  ASSERT_TRUE(wrong_type && !wrong_type->ok());
  EXPECT_NE(wrong_type->error().find("invalid args `url`"), std::string::npos);
  EXPECT_EQ(hits.load(), before);
}

}  // namespace
