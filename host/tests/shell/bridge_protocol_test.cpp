/*
 * Checks the text that passes between a page and the host, in both directions. A page's message is
 * parsed into a command, its arguments and a token, and the answer is encoded as JSON with either
 * a value or an error. Further tests cover which addresses a window may open and the scripts that
 * the host builds for its pages. Those scripts are examined as text and not run, so rewording one
 * can fail a test although it behaves the same.
 */
#include "shell/bridge_protocol.hpp"

#include <gtest/gtest.h>

namespace orvane::shell {
namespace {

TEST(BridgeMessage, ReadsCommandArgumentsAndToken) {
  auto message = parse_bridge_message(R"({"cmd":"bring_window_to_front","args":{"label":"main"},"token":"t1"})");
  ASSERT_TRUE(message.ok());
  EXPECT_EQ(message->cmd, "bring_window_to_front");
  EXPECT_EQ(message->args, Json({{"label", "main"}}));
  EXPECT_EQ(message->token, "t1");
}

TEST(BridgeMessage, AbsentOrNullArgumentsReadAsEmpty) {
  // Both forms must give an empty object and not null, so code that looks up an argument meets the
  // same type in each case.
  for (const char* text : {R"({"cmd":"x"})", R"({"cmd":"x","args":null})"}) {
    SCOPED_TRACE(text);
    auto message = parse_bridge_message(text);
    ASSERT_TRUE(message.ok());
    EXPECT_TRUE(message->args.is_object());
    EXPECT_TRUE(message->args.empty());
  }
}

TEST(BridgeMessage, RefusesMalformedText) {
  // Being valid JSON is not enough: the top level must be an object, cmd must be present and a
  // string, and args, if given and not null, must be an object. The last case is well formed
  // except for bytes that are not UTF-8.
  const char* cases[] = {
      "",
      "not json",
      "{",
      "[1,2]",
      "\"text\"",
      "null",
      R"({"args":{}})",
      R"({"cmd":42})",
      R"({"cmd":null})",
      R"({"cmd":"x","args":[1]})",
      R"({"cmd":"x","args":"a"})",
      "{\"cmd\":\"\xff\xfe\"}",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    auto message = parse_bridge_message(text);
    ASSERT_FALSE(message.ok());
    EXPECT_TRUE(message.error().starts_with("invalid bridge message: "));
  }
}

TEST(BridgeAnswer, EncodesValuesAndErrors) {
  // Both sides are parsed before comparing, so the order of members in the encoded text does not
  // matter.
  EXPECT_EQ(Json::parse(encode_answer(Answer(Json({{"id", "instance-2"}, {"isDefault", false}})))),
            Json::parse(R"({"ok":true,"value":{"id":"instance-2","isDefault":false}})"));
  EXPECT_EQ(Json::parse(encode_answer(Answer(Json(nullptr)))), Json::parse(R"({"ok":true,"value":null})"));
  EXPECT_EQ(Json::parse(encode_answer(Answer(make_error("Command nope not found")))),
            Json::parse(R"({"ok":false,"error":"Command nope not found"})"));
  // Invalid UTF-8 from a body is replaced, never thrown over.
  auto text = encode_answer(Answer(Json(std::string("a\xff"))));
  // Parsing is itself part of the check, since the parser throws on a raw invalid byte.
  EXPECT_TRUE(Json::parse(text)["ok"].get<bool>());
}

TEST(PageUrl, ResolvesAppPathsAndKeepsRemotePages) {
  // A path with or without a leading slash, or a bare query, is placed under the app's own origin;
  // complete app, http and https addresses come back unchanged.
  const std::pair<const char*, const char*> ok[] = {
      {"index.html", "app://localhost/index.html"},
      {"/index.html?settingsPopup=1", "app://localhost/index.html?settingsPopup=1"},
      {"?aboutPopup=1", "app://localhost/?aboutPopup=1"},
      {"app://localhost/index.html", "app://localhost/index.html"},
      {"https://example.com/h5/page/x", "https://example.com/h5/page/x"},
      {"http://127.0.0.1:18080/h5/page/x", "http://127.0.0.1:18080/h5/page/x"},
  };
  for (const auto& [in, out] : ok) {
    SCOPED_TRACE(in);
    auto url = resolve_page_url(in);
    ASSERT_TRUE(url.ok());
    EXPECT_EQ(*url, out);
  }
  // An address starting with two slashes looks like a path but names another host, so it must not
  // be resolved like /index.html. An app address with a foreign host is refused as well.
  for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,x", "//evil.example/x",
                          "app://evil/index.html"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(resolve_page_url(bad).ok());
  }
}

TEST(AppUrl, OnlyTheAppOrigin) {
  EXPECT_TRUE(is_app_url("app://localhost/index.html"));
  EXPECT_TRUE(is_app_url("app://localhost/"));
  EXPECT_FALSE(is_app_url("app://localhost.evil/"));
  EXPECT_FALSE(is_app_url("app://localhostx/"));
  EXPECT_FALSE(is_app_url("http://localhost/"));
  EXPECT_FALSE(is_app_url("about:blank"));
}

TEST(Scripts, PayloadsAreEscapedForScript) {
  std::string script = event_dispatch_script("bv:x", Json("</script>\u2028\"'"), "modal-settings");
  // The byte E2 begins the UTF-8 form of U+2028, and nothing else in these inputs contains it, so
  // its absence proves the escape.
  EXPECT_EQ(script.find('\xe2'), std::string::npos);  // U+2028 written as an escape
  EXPECT_NE(script.find("__dispatch(\"bv:x\","), std::string::npos);
  EXPECT_NE(script.find("\"modal-settings\""), std::string::npos);
  // The leading && makes the call do nothing in a page where the bridge object is not defined.
  EXPECT_EQ(channel_message_script(7, Json({{"event", "started"}})),
            "window.__ORVANE__&&window.__ORVANE__.__channel(7,{\"event\":\"started\"});");
}

TEST(Scripts, ThePagesBridgeCarriesTheLabelButNeitherTokenNorHandler) {
  // The quote inside the label tests that it is written as an escaped string literal; unescaped,
  // it would end the literal and break the script.
  std::string script = bridge_script("modal-\"x");
  EXPECT_NE(script.find(R"("modal-\"x")"), std::string::npos);
  EXPECT_NE(script.find("location.protocol !== 'app:'"), std::string::npos);
  // The page's own script must not mention the message handler or the token; both belong to the
  // relay script tested below.
  EXPECT_EQ(script.find("messageHandlers"), std::string::npos);
  EXPECT_EQ(script.find("token"), std::string::npos);
}

TEST(Scripts, TheRelayCarriesTheTokenAndTakesOnlyItsOwnWindowsPort) {
  std::string script = bridge_relay_script("abc123");
  EXPECT_NE(script.find(R"("abc123")"), std::string::npos);
  EXPECT_NE(script.find("event.source !== window"), std::string::npos);
  EXPECT_NE(script.find("messageHandlers.orvane"), std::string::npos);
}

}  // namespace
}  // namespace orvane::shell
