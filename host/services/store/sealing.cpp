/*
 * Seals text with AES-256-GCM through OpenSSL and opens it again. seal answers kSealedPrefix
 * followed by the base64 of nonce, ciphertext and tag, and unseal takes the same layout apart, so
 * the two must change together. The prefix alone decides whether a text counts as sealed.
 */
#include "store/sealing.hpp"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>

#include "core/base64.hpp"

namespace orvane::sealing {

namespace {

constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Adds the earliest queued OpenSSL error, if there is one, then empties the queue so that a later
// failure does not report a leftover.
std::string openssl_error(std::string_view what) {
  std::string text(what);
  if (const unsigned long code = ERR_get_error(); code != 0) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    text += ": ";
    text += buffer;
  }
  ERR_clear_error();
  return text;
}

}  // namespace

// OPENSSL_cleanse is not optimised away, as a plain fill just before destruction could be.
Key::~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }

std::string base64_encode(std::string_view bytes) { return base64::encode(bytes); }

bool base64_decode(std::string_view text, std::string& out) { return base64::decode(text, out).ok(); }

Status random_bytes(unsigned char* out, std::size_t size) {
  if (RAND_bytes(out, static_cast<int>(size)) != 1) return make_error(openssl_error("random source failed"));
  return Status::success();
}

bool is_sealed(std::string_view stored) { return stored.substr(0, kSealedPrefix.size()) == kSealedPrefix; }

Result<std::string> seal(const Key& key, std::string_view plain) {
  // One buffer holds all three parts: 5 bytes of plain text need 12 + 5 + 16 = 33, with the
  // ciphertext at offset 12 and the tag at 17. GCM adds no padding.
  std::string blob(kNonceSize + plain.size() + kTagSize, '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(blob.data());
  auto* cipher = nonce + kNonceSize;
  auto* tag = cipher + plain.size();
  // GCM needs a nonce that does not repeat under one key, so each call draws a new one.
  if (auto rnd = random_bytes(nonce, kNonceSize); !rnd) return make_error("seal value failed: " + rnd.error());

  Ctx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  // The nonce length must be set before the nonce is given, and the tag can be fetched only after
  // the final call.
  const bool ok =
      ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) == 1 &&
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), nonce) == 1 &&
      (plain.empty() || EVP_EncryptUpdate(ctx.get(), cipher, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                                          static_cast<int>(plain.size())) == 1) &&
      EVP_EncryptFinal_ex(ctx.get(), cipher + len, &len) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), tag) == 1;
  if (!ok) return make_error(openssl_error("seal value failed: encryption failed"));
  std::string sealed(kSealedPrefix);
  sealed += base64_encode(blob);
  return sealed;
}

Result<std::string> unseal(const Key& key, std::string_view stored) {
  // Text without the prefix comes back unchanged, and the key is not used.
  if (!is_sealed(stored)) return std::string(stored);
  std::string blob;
  if (!base64_decode(stored.substr(kSealedPrefix.size()), blob) || blob.size() < kNonceSize + kTagSize) {
    return make_error("unseal value failed: the sealed text is damaged");
  }
  const auto* nonce = reinterpret_cast<const unsigned char*>(blob.data());
  const auto* cipher = nonce + kNonceSize;
  // The size check above keeps this from wrapping: 33 bytes give 5, and 28 give 0, a sealed empty
  // text.
  const std::size_t cipher_size = blob.size() - kNonceSize - kTagSize;
  std::string plain(cipher_size, '\0');
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  std::array<unsigned char, kTagSize> tag{};
  std::copy_n(cipher + cipher_size, kTagSize, tag.begin());

  Ctx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  const bool ready =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) == 1 &&
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), nonce) == 1 &&
      (cipher_size == 0 || EVP_DecryptUpdate(ctx.get(), out, &len, cipher, static_cast<int>(cipher_size)) == 1) &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) == 1;
  if (!ready) return make_error(openssl_error("unseal value failed: decryption failed"));
  // The tag is compared here, so the decrypted bytes count only once this succeeds. A wrong key
  // and altered data fail alike, and the bytes are wiped.
  if (EVP_DecryptFinal_ex(ctx.get(), out + len, &len) != 1) {
    ERR_clear_error();
    OPENSSL_cleanse(plain.data(), plain.size());
    return make_error("unseal value failed: the value does not open with this installation's key");
  }
  return plain;
}

}  // namespace orvane::sealing
