/*
 * Parses minisign keys and signatures and checks them with OpenSSL. Both `parse` methods reduce
 * their input to lines, decode the Base64 and cut the bytes at fixed offsets, after an exact
 * length check that makes the copies stay in range. `verify` checks the payload's signature and
 * then calls `verify_trusted_comment`, which also works alone before there is a payload.
 * `signed_version` only reads text, so its answer means something just for a comment that one of
 * these two has accepted.
 */
#include "updater/minisign.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "core/base64.hpp"

namespace orvane::updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
// The trailing blank belongs to the prefix. What follows it is the signed text, so one blank more
// or less would break the global signature.
constexpr std::string_view kTrusted = "trusted comment: ";

std::string_view trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Lines without their "\r\n" or "\n" ends; a final line break does not add an empty line.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into `text`, which must outlive them. Empty lines in between are kept and
  // count: "a\n\nb" gives three lines, "a\n" gives one.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// The text itself when it already looks like a minisign file, else its Base64 decoding.
Result<std::string> file_text(std::string_view text, std::string_view what) {
  // Trimming lets a text with a stray final line break still decode, as the Base64 decoder accepts
  // no whitespace.
  std::string_view t = trim(text);
  if (t.starts_with(kUntrusted)) return std::string(t);
  auto decoded = base64_decode(t);
  if (!decoded) return make_error(std::string(what) + " is neither minisign text nor Base64 of it");
  return std::move(decoded).value();
}

struct PkeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// `sig` must point to 64 readable bytes. A key OpenSSL rejects, a failed setup and a mismatch all
// give false.
bool ed25519_verify(const std::array<std::uint8_t, 32>& key, const std::uint8_t* sig,
                    const void* message, std::size_t length) {
  std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
  if (!pkey) return false;
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  // The digest argument is null because Ed25519 does its own hashing, and OpenSSL offers it only
  // as the one-shot call below, with the whole message in memory.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), sig, 64, static_cast<const unsigned char*>(message), length) == 1;
}

Result<std::string> blake2b512(std::string_view data) {
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_blake2b512(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) {
    return make_error("BLAKE2b-512 digest failed");
  }
  // The digest is raw bytes, zeros included, so the string is built with an explicit length of 64.
  return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace

Result<std::string> base64_decode(std::string_view text) {
  if (text.empty()) return make_error("invalid Base64 length");
  std::string out;
  if (auto decoded = base64::decode(text, out); !decoded) return make_error(decoded.error());
  return out;
}

Result<MinisignPublicKey> MinisignPublicKey::parse(std::string_view text) {
  std::string_view t = trim(text);
  // Owns the decoded text that `t` and `key_line` may point into, so it has to live until the key
  // line is decoded.
  std::string owned;
  std::string_view key_line = t;
  // A bare key line is 42 bytes in Base64, 42 / 3 * 4 = 56 characters. Any other length without
  // the comment prefix is taken as an encoded key file.
  if (!t.starts_with(kUntrusted) && t.size() != 56) {
    auto decoded = file_text(t, "update public key");
    if (!decoded) return make_error(decoded.error());
    owned = std::move(decoded).value();
    t = owned;
  }
  if (t.starts_with(kUntrusted)) {
    auto lines = lines_of(t);
    if (lines.size() != 2) return make_error("update public key: expected a comment line and a key line");
    key_line = trim(lines[1]);
  }
  auto raw = base64_decode(key_line);
  // 2 bytes of algorithm, 8 of key id and 32 of key make 42, hence the offsets 2 and 10 below.
  if (!raw || raw->size() != 42) return make_error("update public key: malformed key line");
  if (raw->compare(0, 2, "Ed") != 0) return make_error("update public key: unsupported algorithm");
  MinisignPublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

Result<MinisignSignature> MinisignSignature::parse(std::string_view text) {
  auto decoded = file_text(text, "update signature");
  if (!decoded) return make_error(decoded.error());
  auto lines = lines_of(*decoded);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return make_error("update signature: expected four lines (comment, signature, trusted comment, global signature)");
  }
  auto sig = base64_decode(trim(lines[1]));
  // Here 2 + 8 + 64 = 74 bytes, with the signature itself at offset 10.
  if (!sig || sig->size() != 74) return make_error("update signature: malformed signature line");
  MinisignSignature s;
  // The two algorithm marks differ only in the case of the second letter, so the comparison must
  // stay case-sensitive.
  if (sig->compare(0, 2, "ED") == 0) {
    s.prehashed = true;
  } else if (sig->compare(0, 2, "Ed") != 0) {
    return make_error("update signature: unsupported algorithm");
  }
  std::memcpy(s.key_id.data(), sig->data() + 2, 8);
  std::memcpy(s.signature.data(), sig->data() + 10, 64);
  // Copied untrimmed, because the global signature covers the comment's exact characters.
  s.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  auto global = base64_decode(trim(lines[3]));
  if (!global || global->size() != 64) return make_error("update signature: malformed global signature line");
  std::memcpy(s.global_signature.data(), global->data(), 64);
  return s;
}

Status verify_trusted_comment(const MinisignPublicKey& key, const MinisignSignature& signature) {
  // The id only selects a clearer message for a wrong key; the proof is the signature check below.
  if (key.key_id != signature.key_id) {
    return make_error("update signature was made with a different key than the configured public key");
  }
  // Rebuilds the signed message: the 64 signature bytes, then the comment. With "version:1.4.4"
  // that is 64 + 13 = 77 bytes.
  std::string global_message(reinterpret_cast<const char*>(signature.signature.data()), signature.signature.size());
  global_message += signature.trusted_comment;
  if (!ed25519_verify(key.key, signature.global_signature.data(), global_message.data(), global_message.size())) {
    return make_error("update signature verification failed: the trusted comment does not match");
  }
  return {};
}

Result<std::string> signed_version(std::string_view trusted_comment) {
  constexpr std::string_view kField = "version:";
  std::optional<std::string> found;
  std::string_view rest = trusted_comment;
  while (!rest.empty()) {
    const std::size_t end = rest.find_first_of(" \t");
    const std::string_view field = rest.substr(0, end);
    // The prefix must open the field, so "file:version:2" does not count. Two separators in a row
    // give an empty field, which matches nothing.
    if (field.starts_with(kField)) {
      // A second version field is refused even when it repeats the same value, so the answer never
      // depends on which one is read.
      if (found) return make_error("update signature names more than one version");
      found = std::string(field.substr(kField.size()));
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  // A bare "version:" leaves `found` set but empty and is treated like a missing field.
  if (!found || found->empty()) return make_error("update signature names no version in its trusted comment");
  return *found;
}

Status verify(const MinisignPublicKey& key, const MinisignSignature& signature, std::string_view payload) {
  if (key.key_id != signature.key_id) {
    return make_error("update signature was made with a different key than the configured public key");
  }
  bool ok = false;
  // A prehashed signature covers the 64-byte digest, not the payload, so the wrong branch would
  // reject a genuine file.
  if (signature.prehashed) {
    auto digest = blake2b512(payload);
    if (!digest) return make_error(digest.error());
    ok = ed25519_verify(key.key, signature.signature.data(), digest->data(), digest->size());
  } else {
    ok = ed25519_verify(key.key, signature.signature.data(), payload.data(), payload.size());
  }
  if (!ok) return make_error("update signature verification failed");
  // The payload's signature does not cover the trusted comment, so success also needs the global
  // signature.
  return verify_trusted_comment(key, signature);
}

}  // namespace orvane::updater
