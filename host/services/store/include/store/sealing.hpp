#pragma once
// Sealing of stored values: AES-256-GCM under the installation's one key, a fresh 96-bit nonce per
// value. The sealed text is "orvane-sealed:v1:" followed by Base64 of nonce, ciphertext and tag, so a
// sealed value is told apart from a plain value written before sealing existed.

#include <array>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace orvane::sealing {

inline constexpr std::string_view kSealedPrefix = "orvane-sealed:v1:";

struct Key {
  std::array<unsigned char, 32> bytes{};
  ~Key();
  Key() = default;
  Key(const Key&) = default;
  Key& operator=(const Key&) = default;
  bool operator==(const Key& other) const { return bytes == other.bytes; }
};

bool is_sealed(std::string_view stored);

// Errors start with "seal value failed: ".
Result<std::string> seal(const Key& key, std::string_view plain);

// Plain (unsealed) text is returned unchanged. A sealed text that does not open (another key, a
// damaged text) fails with "unseal value failed: ...".
Result<std::string> unseal(const Key& key, std::string_view stored);

// Fills `out` from the system's secure random source.
Status random_bytes(unsigned char* out, std::size_t size);

std::string base64_encode(std::string_view bytes);
bool base64_decode(std::string_view text, std::string& out);

}  // namespace orvane::sealing
