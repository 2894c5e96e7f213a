/*
 * Checks the Content-Security-Policy text that content_security_policy builds from a
 * PagePolicySources value. The tests parse the text back into a map from directive to sources and
 * compare whole lists, so an extra source fails as surely as a missing one, and order within a
 * directive counts. Well-formed sources must land in the right directives and malformed ones must
 * vanish without disturbing the rest. The origin rule behind that filtering is also checked
 * directly, through is_policy_origin.
 */
#include "shell/content_policy.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace orvane::shell {
namespace {

// The policy as directive -> sources, in order.
std::map<std::string, std::vector<std::string>> directives(const std::string& policy) {
  std::map<std::string, std::vector<std::string>> out;
  std::stringstream all(policy);
  std::string part;
  while (std::getline(all, part, ';')) {
    std::stringstream words(part);
    std::string name, source;
    words >> name;
    // Browsers honour the first of two directives with the same name and ignore the later one, so
    // a duplicate would silently lose its sources.
    EXPECT_FALSE(out.contains(name)) << "directive twice: " << name;
    // The entry is made even when no source follows, so a directive without sources still counts
    // as seen by the check above.
    auto& sources = out[name];
    while (words >> source) sources.push_back(source);
  }
  return out;
}

const PagePolicySources kStandin{
    {"'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='"},
    {"http://127.0.0.1:18080"},
    {"ws://127.0.0.1:18080"},
    {"http://127.0.0.1:18080"},
    {"http://localhost:18080"},
};

TEST(ContentPolicy, ScriptsComeFromTheAppAloneAndNothingIsEvaluated) {
  auto policy = directives(content_security_policy(kStandin));
  EXPECT_EQ(policy["script-src"],
            (std::vector<std::string>{"'self'", "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='"}));
  EXPECT_EQ(policy["default-src"], std::vector<std::string>{"'self'"});
  EXPECT_EQ(policy["object-src"], std::vector<std::string>{"'none'"});
  // The gift animation parser runs in a worker made from a blob URL; nothing else widens scripts.
  EXPECT_EQ(policy["worker-src"], (std::vector<std::string>{"'self'", "blob:"}));
  EXPECT_EQ(policy["base-uri"], std::vector<std::string>{"'self'"});
  // Walks the whole policy, so a directive that no check above names is covered too.
  for (const auto& [name, sources] : policy) {
    for (const auto& source : sources) {
      SCOPED_TRACE(name + " " + source);
      EXPECT_NE(source, "'unsafe-eval'");
      EXPECT_NE(source, "'wasm-unsafe-eval'");
      EXPECT_NE(source, "*");
      // Inline code is ruled out for scripts only; another directive may carry 'unsafe-inline'
      // without failing here.
      if (name == "script-src") {
        EXPECT_NE(source, "'unsafe-inline'");
      }
    }
  }
}

TEST(ContentPolicy, ConnectionsImagesAndFramesReachTheConfiguredHostsOnly) {
  auto policy = directives(content_security_policy(kStandin));
  EXPECT_EQ(policy["connect-src"],
            (std::vector<std::string>{"'self'", "http://127.0.0.1:18080", "ws://127.0.0.1:18080"}));
  EXPECT_EQ(policy["img-src"], (std::vector<std::string>{"'self'", "data:", "blob:", "http://127.0.0.1:18080"}));
  // Server HTML in sandboxed srcdoc frames, the platform's agreement pages in the sign-in view, mini
  // programs' https pages and the stand-in's web entry under its second loopback name.
  EXPECT_EQ(policy["frame-src"],
            (std::vector<std::string>{"'self'", "about:", "https:", "http://127.0.0.1:18080", "http://localhost:18080"}));
  EXPECT_EQ(policy["frame-ancestors"], std::vector<std::string>{"'self'"});
}

TEST(ContentPolicy, ConfiguredValuesThatAreNotPlainOriginsOrHashesStayOut) {
  PagePolicySources sources;
  // The second entry tries to close its directive with a semicolon and open another. Only the
  // last, a quoted hash and nothing more, may reach script-src.
  sources.inline_script_hashes = {"'unsafe-inline'", "'sha256-abc'; script-src *", "'sha256-abc='"};
  // The repeated https origin must come out once, and a bare scheme such as "data:" is no origin
  // because it has no host.
  sources.platform_origins = {"https://api.example.com", "https://a.example; script-src *", "*", "javascript:",
                              "https://api.example.com", "data:"};
  // A leading "*." label and a bracketed IPv6 host are kept, while a path disqualifies the entry.
  sources.chat_origins = {"wss://*.chat.example", "wss://chat.example/path", "ws://[::1]:8080"};
  std::string text = content_security_policy(sources);
  // Searches the raw text, because the map would have split the injected part into a directive of
  // its own.
  EXPECT_EQ(text.find("script-src *"), std::string::npos) << text;
  auto policy = directives(text);
  EXPECT_EQ(policy["script-src"], (std::vector<std::string>{"'self'", "'sha256-abc='"}));
  EXPECT_EQ(policy["connect-src"],
            (std::vector<std::string>{"'self'", "https://api.example.com", "wss://*.chat.example", "ws://[::1]:8080"}));
}

TEST(ContentPolicy, OriginsAreSchemeHostAndPortOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"https://api.example.com", true},    {"http://127.0.0.1:18080", true}, {"wss://*.im.example.com", true},
      {"ws://[::1]:18080", true},           {"https://a-b.example", true},     {"https://api.example.com/", false},
      {"https://a.example:99999a", false},  {"ftp://a.example", false},        {"https://", false},
      {"https://a.example:", false},        {"https://a b", false},            {"https://a;b", false},
      {"https://'self'", false},            {"*", false},                      {"https://[zz]", false},
  };
  for (const auto& [origin, ok] : cases) {
    SCOPED_TRACE(origin);
    EXPECT_EQ(is_policy_origin(origin), ok);
  }
}

}  // namespace
}  // namespace orvane::shell
