// Page metadata extraction: meta tags, first captures and their cleaning, the card from a URL alone,
// the card's JSON text, and the UTF-8 helpers.

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <string>

#include "link_preview/metadata.hpp"

namespace {

using namespace orvane::link_preview;

// Two patterns work in turn: A wants the attribute before content, B wants content first, and B is
// consulted when A yields nothing after cleaning. The bool picks which attribute must carry the
// name: true for property, false for name. Matching is case-sensitive for tag, attribute and name,
// and the name is taken literally, so a.b does not match a-b.
TEST(PickMetaContent, FindsTheElementByAttributeInEitherOrder) {
  struct Case {
    const char* name;
    std::string page;
    const char* meta_name;
    bool property;
    std::string expected;
  };
  // The two blank-looking contents behave differently. An empty content has no character to
  // capture, so the search moves on and finds Second; three spaces are captured, cleaned to
  // nothing and end that pattern's search, so Later is not returned. Either kind of quote ends a
  // value, which is why It's here gives It.
  const Case cases[] = {
      {"attribute before content (pattern A)", R"(<meta property="og:title" content="Hello">)", "og:title", true, "Hello"},
      {"content before attribute (pattern B)", R"(<meta content="Hello" property="og:title">)", "og:title", true, "Hello"},
      {"name attribute", R"(<meta name="description" content="About us">)", "description", false, "About us"},
      {"flag selects the attribute", R"(<meta name="og:title" content="X">)", "og:title", true, ""},
      {"single quotes, mixed with double", R"(<meta property='og:title' content="Mixed'>)", "og:title", true, "Mixed"},
      {"upper-case tag is not found", R"(<META property="og:title" content="X">)", "og:title", true, ""},
      {"upper-case attribute is not found", R"(<meta PROPERTY="og:title" content="X">)", "og:title", true, ""},
      {"upper-case meta name is not found", R"(<meta property="OG:TITLE" content="X">)", "og:title", true, ""},
      {"dot in the name matches only a dot", R"(<meta name="a-b" content="X"><meta name="a.b" content="Y">)", "a.b", false, "Y"},
      {"regex characters in the name are literal", R"(<meta name="x(y)*" content="Z">)", "x(y)*", false, "Z"},
      {"empty content is skipped for a later element",
       R"(<meta property="og:title" content=""><meta property="og:title" content="Second">)", "og:title", true,
       "Second"},
      {"blank content stops pattern A; pattern B finds nothing",
       R"(<meta property="og:title" content="   "><meta property="og:title" content="Later">)", "og:title", true, ""},
      {"blank content for A, B finds its own form",
       R"(<meta property="og:title" content="   "><meta content="From B" property="og:title">)", "og:title", true,
       "From B"},
      {"apostrophe ends a double-quoted value", R"(<meta property="og:title" content="It's here">)", "og:title", true, "It"},
      {"> inside a quoted value is captured", R"(<meta property="og:title" content="a > b">)", "og:title", true, "a > b"},
      {"the later of two content values", R"(<meta property="og:title" content="one" content="two">)", "og:title", true,
       "two"},
      {"line breaks inside the tag", "<meta\nproperty=\"og:title\"\ncontent=\"Multi\nline\">", "og:title", true,
       "Multi line"},
      {"prefixed attribute name counts", R"(<meta data-property="og:title" content="Pre">)", "og:title", true, "Pre"},
      {"no element", "<html></html>", "og:title", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pick_meta_content(c.page, c.meta_name, c.property), c.expected);
  }
}

// The search stops at the first match even if that match cleans to an empty string: with three
// spaces in the first element, the text later in the second one is not used.
TEST(PickFirstCapture, CleansTheFirstMatchOnly) {
  const re2::RE2 pattern(R"(<b>([^<]*)</b>)");
  struct Case {
    std::string text;
    std::string expected;
  };
  // Ampersands are decoded before angle brackets and only once: &amp;lt; becomes &lt; and then <,
  // while &amp;amp; stops at &amp;. Runs of white space, including the no-break and ideographic
  // spaces, shrink to one space, but a zero-width space is kept. Some literals are split because a
  // following d or e would be read as part of the hex escape.
  const Case cases[] = {
      {"<b>&amp;lt;</b>", "<"},
      {"<b>&amp;amp;</b>", "&amp;"},
      {"<b>&quot;q&quot; &#39;a&#39; &lt;t&gt;</b>", "\"q\" 'a' <t>"},
      {"<b>&AMP; &#x27; &nbsp;</b>", "&AMP; &#x27; &nbsp;"},
      {"<b> a\t\tb\r\nc\xC2\xA0" "d\xE3\x80\x80" "e </b>", "a b c d e"},
      {"<b>zero\xE2\x80\x8Bwidth</b>", "zero\xE2\x80\x8Bwidth"},
      {"<b>   </b><b>later</b>", ""},
      {"no match", ""},
      {"<b>\xE4\xB8\xAD\xE6\x96\x87 title</b>", "\xE4\xB8\xAD\xE6\x96\x87 title"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(pick_first_capture(c.text, pattern), c.expected);
  }
  // Here the group takes no part in the match, so there is no captured text at all; the result
  // must still be an empty string.
  const re2::RE2 optional_group(R"(x(y)?)");
  EXPECT_EQ(pick_first_capture("x", optional_group), "");
}

TEST(FallbackCard, IsBuiltFromTheUrlAlone) {
  struct Case {
    const char* url;
    UrlPreviewMeta expected;
  };
  const Case cases[] = {
      {"https://www.example.com/a?b#c",
       {"https://www.example.com/a?b#c", "www.example.com", "www.example.com", "https://www.example.com/favicon.ico"}},
      {"http://user:pw@example.com:8080/x",
       {"http://user:pw@example.com:8080/x", "example.com", "example.com", "http://example.com/favicon.ico"}},
      {"http://[::1]:9/", {"http://[::1]:9/", "[::1]", "[::1]", "http://[::1]/favicon.ico"}},
      {"https://B\xC3\x9C" "CHER.de", {"https://xn--bcher-kva.de/", "xn--bcher-kva.de", "xn--bcher-kva.de",
                                        "https://xn--bcher-kva.de/favicon.ico"}},
      {"file:///etc/passwd",
       {"file:///etc/passwd", "file:///etc/passwd", "file:///etc/passwd", "file://file:///etc/passwd/favicon.ico"}},
      {"mailto:a@b.c", {"mailto:a@b.c", "mailto:a@b.c", "mailto:a@b.c", "mailto://mailto:a@b.c/favicon.ico"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto url = Url::parse(c.url);
    // The parse result must be checked before it is dereferenced below; a failure here ends the
    // whole test, so later cases do not run.
    ASSERT_TRUE(url);
    EXPECT_EQ(fallback_url_preview_meta(*url), c.expected);
  }
}

TEST(CardJson, FourStringMembersInFixedOrder) {
  // The exact text is compared, not parsed JSON, so member order and the lack of spaces are part
  // of what is pinned.
  EXPECT_EQ(to_json_text({}), R"({"href":"","title":"","description":"","iconUrl":""})");
  const UrlPreviewMeta meta{"https://a/\"q\"", "\xE7\xBD\x91\xE9\xA1\xB5 \\ \n", "tab\there\x01", "/"};
  EXPECT_EQ(to_json_text(meta),
            "{\"href\":\"https://a/\\\"q\\\"\",\"title\":\"\xE7\xBD\x91\xE9\xA1\xB5 \\\\ \\n\","
            "\"description\":\"tab\\there\\u0001\",\"iconUrl\":\"/\"}");
}

TEST(Utf8, LossyDecodingReplacesEachMaximalInvalidSequence) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  // U+FFFD, the replacement character, in its UTF-8 form.
  const std::string r = "\xEF\xBF\xBD";
  // The number of replacements depends on how far a sequence was still valid. E4 B8 is a good
  // start of a three-byte character, so it counts once; C0 can never start a character, so C0 AF
  // counts twice; ED may not be followed by A0, so each of the three surrogate bytes is replaced
  // alone.
  const Case cases[] = {
      {"plain", "plain"},
      {"\xE4\xB8\xAD", "\xE4\xB8\xAD"},
      {"a\xFF" "b", "a" + r + "b"},
      {"\xE4\xB8", r},                     // a character cut at the end: one replacement
      {"\xE4\xB8" "x", r + "x"},
      {"\xC0\xAF", r + r},                 // overlong form
      {"\xED\xA0\x80", r + r + r},         // surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"caf\xE9 <title>", "caf" + r + " <title>"},  // Latin-1 page
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(decode_utf8_lossy(c.bytes), c.expected);
  }
}

}  // namespace
