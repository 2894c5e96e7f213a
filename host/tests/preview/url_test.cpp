// The host's URL rules against what Node's URL answers for the same inputs (url_cases.json, made by
// url_table.mjs).

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "link_preview/url.hpp"

namespace {

using orvane::link_preview::Url;

TEST(Url, MatchesNodeOnTheCaseTable) {
  std::ifstream in(ORVANE_URL_TABLE);
  ASSERT_TRUE(in) << ORVANE_URL_TABLE;
  std::stringstream text;
  text << in.rdbuf();
  const auto cases = nlohmann::json::parse(text.str());
  // A table cut short or left almost empty would let the loop below pass without testing much.
  ASSERT_GT(cases.size(), 50u);

  for (const auto& c : cases) {
    const std::string input = c.at("input");
    std::optional<Url> url;
    std::string trace = "input=" + input;
    if (c.contains("base")) {
      const std::string base_text = c.at("base");
      trace += " base=" + base_text;
      const auto base = Url::parse(base_text);
      // A base that does not parse says nothing about the input, so the test stops here; the trace
      // already names both.
      ASSERT_TRUE(base) << trace;
      url = Url::parse(input, *base);
    } else {
      url = Url::parse(input);
    }
    SCOPED_TRACE(trace);
    const auto& expected = c.at("expected");
    // Null in the table means that the input must be refused. The href in the failure text is read
    // only if a URL was parsed after all, and the jump to the next case avoids looking up members
    // in null.
    if (expected.is_null()) {
      EXPECT_FALSE(url) << "parsed as " << url->href();
      continue;
    }
    ASSERT_TRUE(url) << "expected " << expected.at("href").get<std::string>();
    EXPECT_EQ(url->href(), expected.at("href").get<std::string>());
    EXPECT_EQ(url->host(), expected.at("host").get<std::string>());
    EXPECT_EQ(url->scheme(), expected.at("scheme").get<std::string>());
  }
}

// The scheme foo gets no slash from parsing, so ensure_path has to add it. An opaque path such as
// a@b is not hierarchical and must stay as it is.
TEST(Url, EnsurePathGivesAnEmptyHierarchicalPathASlash) {
  auto url = Url::parse("foo://h");
  ASSERT_TRUE(url);
  url->ensure_path();
  EXPECT_EQ(url->href(), "foo://h/");
  auto opaque = Url::parse("mailto:a@b");
  ASSERT_TRUE(opaque);
  opaque->ensure_path();
  EXPECT_EQ(opaque->href(), "mailto:a@b");
}

}  // namespace
