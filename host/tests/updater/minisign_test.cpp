/*
 * Checks how minisign public keys and signatures are parsed, how a payload and a trusted comment
 * are verified, and how a version is read out of a trusted comment. The fixture prepares two key
 * pairs, one payload and three signatures of it before its first test, and its tests read these as
 * shared statics. They work on copies or on freshly parsed objects, so no test depends on another
 * having run. The version test at the end needs no keys and stands outside the fixture.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support.hpp"
#include "core/base64.hpp"
#include "updater/minisign.hpp"

using namespace orvane::updater;
using namespace updater_test;

namespace {

// Keys and signatures made once by the minisign tool for all tests here.
class UpdaterMinisign : public ::testing::Test {
 protected:
  // The order matters: the directory must exist before keys and files go into it, and the payload
  // must be on disk before it is signed. The same bytes stay in memory for the verify calls.
  static void SetUpTestSuite() {
    dir = std::make_unique<TempDir>();
    trusted = make_key_pair(dir->path(), "trusted");
    other = make_key_pair(dir->path(), "other");
    // The literal is split after \x7f because a hex escape takes in every hex digit that follows,
    // and the E of ELF is one.
    payload = "\x7f" "ELF pretend program\n" + std::string(5000, 'x');
    write_file(*dir / "payload", payload);
    plain_sig = sign(trusted, *dir / "payload", SignMode::Plain);
    prehashed_sig = sign(trusted, *dir / "payload", SignMode::Prehashed);
    other_sig = sign(other, *dir / "payload", SignMode::Prehashed);
  }
  static void TearDownTestSuite() { dir.reset(); }

  // A function that returns a value can't use ASSERT, so a failed parse is recorded with EXPECT
  // and an empty key is returned to let the caller carry on.
  static MinisignPublicKey key_of(const KeyPair& pair) {
    auto key = MinisignPublicKey::parse(pair.public_base64());
    EXPECT_TRUE(key.ok()) << (key.ok() ? "" : key.error());
    return key.ok() ? *key : MinisignPublicKey{};
  }

  // Held by pointer so that the directory is created in SetUpTestSuite and released in
  // TearDownTestSuite, not during static initialization and exit.
  static inline std::unique_ptr<TempDir> dir;
  static inline KeyPair trusted, other;
  static inline std::string payload, plain_sig, prehashed_sig, other_sig;
};

TEST_F(UpdaterMinisign, ReadsThePublicKeyInEveryForm) {
  std::string file = trusted.public_text();
  std::string b64 = trusted.public_base64();
  // The build configuration's form is the whole key file in Base64. Its length varies by a few
  // characters: the key id in the file's comment line is written without leading zeros.
  std::string decoded;
  ASSERT_TRUE(orvane::base64::decode(b64, decoded).ok());
  EXPECT_EQ(decoded, file);
  // Skips the comment line and cuts at the next newline, which leaves the bare Base64 key.
  std::string key_line = file.substr(file.find('\n') + 1);
  key_line = key_line.substr(0, key_line.find('\n'));

  auto expected = MinisignPublicKey::parse(file);
  ASSERT_TRUE(expected.ok()) << expected.error();
  for (const std::string& form : {b64, key_line, "  " + b64 + "\n"}) {
    SCOPED_TRACE(form);
    auto key = MinisignPublicKey::parse(form);
    ASSERT_TRUE(key.ok()) << key.error();
    EXPECT_EQ(key->key, expected->key);
    EXPECT_EQ(key->key_id, expected->key_id);
  }
}

TEST_F(UpdaterMinisign, RefusesMalformedPublicKeys) {
  std::string file = trusted.public_text();
  // 56 characters of Base64 hold 42 bytes: 2 for the algorithm, 8 for the key id and 32 for the
  // key.
  std::string key_line = file.substr(file.find('\n') + 1, 56);
  // Also 42 bytes long (2 + 40), so the algorithm is what sets it apart, not the length.
  std::string wrong_alg = base64_encode("Xx" + std::string(40, 'a'));
  // Cutting the key line to 52 characters keeps whole Base64 groups, so it still decodes, but to
  // 39 bytes instead of 42.
  const std::string bad[] = {"", "junk", key_line.substr(0, 52), "untrusted comment: x\n", wrong_alg,
                             file + "extra line\n", base64_encode("not a key file")};
  for (const auto& text : bad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(MinisignPublicKey::parse(text).ok());
  }
}

TEST_F(UpdaterMinisign, ReadsSignaturesAsTextOrBase64) {
  struct Case {
    const std::string* text;
    bool prehashed;
  } cases[] = {{&plain_sig, false}, {&prehashed_sig, true}};
  for (const auto& c : cases) {
    for (const std::string& form : {*c.text, base64_encode(*c.text)}) {
      SCOPED_TRACE(form);
      auto sig = MinisignSignature::parse(form);
      ASSERT_TRUE(sig.ok()) << sig.error();
      EXPECT_EQ(sig->prehashed, c.prehashed);
      EXPECT_EQ(sig->trusted_comment, "timestamp:1700000000\tfile:orvane");
      EXPECT_EQ(sig->key_id, key_of(trusted).key_id);
    }
  }
}

TEST_F(UpdaterMinisign, RefusesMalformedSignatures) {
  // Splits the signature text into its four lines without their newlines. If the last one had no
  // newline, find would return npos and substr would take the rest.
  std::string lines[4];
  std::size_t start = 0;
  for (auto& line : lines) {
    auto nl = prehashed_sig.find('\n', start);
    line = prehashed_sig.substr(start, nl - start);
    start = nl + 1;
  }
  // Puts back the newline after each part, so an entry below differs from a real signature only in
  // the line it changes.
  auto join = [](std::initializer_list<std::string> parts) {
    std::string out;
    for (const auto& p : parts) out += p + "\n";
    return out;
  };
  // The sizes are chosen to isolate one fault each: "Zz" plus 72 bytes makes the 74 of a real
  // signature line (2 + 8 + 64), and dropping 4 characters from the last line shortens the global
  // signature by 3 bytes, from 64 to 61.
  const std::string bad[] = {
      "",
      "garbage",
      join({lines[0], lines[1], lines[2]}),                                  // no global signature
      join({lines[0], lines[1].substr(0, 40), lines[2], lines[3]}),          // short signature
      join({lines[0], base64_encode("Zz" + std::string(72, 'a')), lines[2], lines[3]}),  // algorithm
      join({lines[0], lines[1], "comment: x", lines[3]}),                    // not a trusted comment
      join({lines[0], lines[1], lines[2], lines[3].substr(4)}),               // short global signature
      base64_encode("just some text"),
  };
  for (const auto& text : bad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(MinisignSignature::parse(text).ok());
  }
}

TEST_F(UpdaterMinisign, VerifiesOnlyTheSignedPayloadWithTheTrustedKey) {
  std::string flipped = payload;
  // Index 100 lies in the run of x after the 21-byte header, so one x becomes y and the length
  // stays the same.
  flipped[100] ^= 0x01;
  struct Case {
    const char* name;
    const std::string* signature;
    const KeyPair* key;
    const std::string* data;
    bool ok;
  } cases[] = {
      {"plain", &plain_sig, &trusted, &payload, true},
      {"prehashed", &prehashed_sig, &trusted, &payload, true},
      {"plain, flipped byte", &plain_sig, &trusted, &flipped, false},
      {"prehashed, flipped byte", &prehashed_sig, &trusted, &flipped, false},
      {"signed by another key", &other_sig, &trusted, &payload, false},
      {"checked with another key", &prehashed_sig, &other, &payload, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto sig = MinisignSignature::parse(*c.signature);
    // Each signature must parse, even in the rows that expect a refusal, so that the refusal comes
    // from verify.
    ASSERT_TRUE(sig.ok()) << sig.error();
    auto result = verify(key_of(*c.key), *sig, *c.data);
    EXPECT_EQ(result.ok(), c.ok) << (result.ok() ? "" : result.error());
  }
}

TEST_F(UpdaterMinisign, RefusesATamperedTrustedComment) {
  for (const std::string* text : {&plain_sig, &prehashed_sig}) {
    auto sig = MinisignSignature::parse(*text);
    ASSERT_TRUE(sig.ok());
    // Only the parsed comment changes. The payload and its own signature still match, so the
    // refusal has to come from the global signature, which covers the comment; the error text is
    // checked to confirm that.
    sig->trusted_comment = "timestamp:1700000000\tfile:something-else";
    auto result = verify(key_of(trusted), *sig, payload);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().find("trusted comment"), std::string::npos);
    // Without the payload, the comment alone is checked the same way.
    EXPECT_FALSE(verify_trusted_comment(key_of(trusted), *sig).ok());
  }
  // The unchanged comment passes with its own key, which shows that the refusals above are due to
  // the edit.
  auto sig = MinisignSignature::parse(prehashed_sig);
  ASSERT_TRUE(sig.ok());
  EXPECT_TRUE(verify_trusted_comment(key_of(trusted), *sig).ok());
  EXPECT_FALSE(verify_trusted_comment(key_of(other), *sig).ok());
}

// Fields may be split by tabs or spaces and the version may come first. An empty value, a second
// version field, or "version:" inside another field's value is refused.
TEST(UpdaterSignedVersion, ReadsTheOneVersionFieldOfTheTrustedComment) {
  struct Case {
    const char* comment;
    const char* version;  // nullptr: refused
  } cases[] = {
      {"timestamp:1700000000\tfile:orvane\tversion:1.4.4", "1.4.4"},
      {"version:2.0.0-beta.1 timestamp:1700000000", "2.0.0-beta.1"},
      {"timestamp:1700000000\tfile:orvane\thashed", nullptr},
      {"timestamp:1700000000\tversion:", nullptr},
      {"version:1.4.4\tversion:9.9.9", nullptr},
      {"file:version:1.4.4", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    auto version = signed_version(c.comment);
    if (c.version) {
      ASSERT_TRUE(version.ok()) << version.error();
      EXPECT_EQ(*version, c.version);
    } else {
      EXPECT_FALSE(version.ok());
    }
  }
}

}  // namespace
