#pragma once
// Shared helpers of the updater tests: temporary directories, files, and running the minisign and
// openssl command-line tools that make the test vectors and certificates.

#include <filesystem>
#include <string>

#include "core/base64.hpp"
#include "test_support.hpp"

namespace updater_test {

using orvane::test_support::read_file;
using orvane::test_support::TempDir;
using orvane::test_support::write_file;

// Runs a command line built only from fixed words and quoted test paths; fails the test on a
// non-zero exit.
void run(const std::string& command_line);
std::string quote(const std::filesystem::path& path);

inline std::string base64_encode(std::string_view bytes) { return orvane::base64::encode(bytes); }

// A minisign key pair made by the minisign tool, without a password.
struct KeyPair {
  std::filesystem::path public_file;
  std::filesystem::path secret_file;
  std::string public_text() const { return read_file(public_file); }
  std::string public_base64() const { return base64_encode(public_text()); }
};
KeyPair make_key_pair(const std::filesystem::path& dir, const std::string& name);

enum class SignMode { Plain, Prehashed };
// The signature file text for `file`.
std::string sign(const KeyPair& key, const std::filesystem::path& file, SignMode mode,
                 const std::string& trusted_comment = "timestamp:1700000000\tfile:orvane");

}  // namespace updater_test
