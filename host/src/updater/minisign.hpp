#pragma once
// Minisign public keys and detached signatures, verified with Ed25519 (OpenSSL).
//
// A public key file is two lines: an untrusted comment and Base64 of "Ed" + key id (8 bytes) +
// Ed25519 key (32 bytes). A signature file is four lines: an untrusted comment; Base64 of the
// algorithm ("Ed": the payload itself is signed, "ED": its BLAKE2b-512 digest is) + key id +
// signature (64 bytes); "trusted comment: " and a text; Base64 of the global signature, which signs
// the signature bytes followed by the trusted comment text, so the comment cannot be swapped.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace orvane::updater {

using KeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};

  // Accepts the key file text, Base64 of that text (the form the build configuration holds), or
  // the bare key line.
  static Result<MinisignPublicKey> parse(std::string_view text);
};

struct MinisignSignature {
  bool prehashed = false;  // "ED"
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};

  // Accepts the signature file text or Base64 of it (the form update manifests carry).
  static Result<MinisignSignature> parse(std::string_view text);
};

// Succeeds only when the key ids match, the signature covers `payload` and the global signature
// covers the signature and its trusted comment.
Status verify(const MinisignPublicKey& key, const MinisignSignature& signature, std::string_view payload);

// Succeeds when the key ids match and the global signature covers the signature and its trusted
// comment, so the comment reads as the signer wrote it. Needs no payload: a check can trust the
// comment before anything is downloaded.
Status verify_trusted_comment(const MinisignPublicKey& key, const MinisignSignature& signature);

// The release version a trusted comment names: its one field "version:<version>" among fields
// separated by tabs or blanks ("timestamp:1714550400\tfile:orvane\tversion:1.4.4"). An error when
// it names none or more than one.
Result<std::string> signed_version(std::string_view trusted_comment);

// Strict standard Base64 (padding required, no whitespace); nullopt-like failure as an error.
Result<std::string> base64_decode(std::string_view text);

}  // namespace orvane::updater
