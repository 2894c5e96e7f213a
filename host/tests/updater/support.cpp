#include "support.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace updater_test {

std::string quote(const std::filesystem::path& path) {
  std::string out = "'";
  for (char c : path.string()) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

void run(const std::string& command_line) {
  int rc = std::system(command_line.c_str());
  ASSERT_EQ(rc, 0) << command_line;
}

std::string base64_encode(const std::string& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned n = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
    out += alphabet[n >> 18 & 63];
    out += alphabet[n >> 12 & 63];
    out += alphabet[n >> 6 & 63];
    out += alphabet[n & 63];
  }
  if (i < bytes.size()) {
    unsigned n = (unsigned char)bytes[i] << 16;
    if (i + 1 < bytes.size()) n |= (unsigned char)bytes[i + 1] << 8;
    out += alphabet[n >> 18 & 63];
    out += alphabet[n >> 12 & 63];
    out += i + 1 < bytes.size() ? alphabet[n >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

KeyPair make_key_pair(const std::filesystem::path& dir, const std::string& name) {
  KeyPair key{dir / (name + ".pub"), dir / (name + ".key")};
  run("minisign -G -W -f -p " + quote(key.public_file) + " -s " + quote(key.secret_file) + " >/dev/null");
  return key;
}

std::string sign(const KeyPair& key, const std::filesystem::path& file, SignMode mode,
                 const std::string& trusted_comment) {
  std::filesystem::path sig = file.string() + (mode == SignMode::Plain ? ".plain" : ".prehashed") + ".minisig";
  run(std::string("minisign -S ") + (mode == SignMode::Plain ? "-l " : "") + "-s " + quote(key.secret_file) +
      " -m " + quote(file) + " -x " + quote(sig) + " -t " + quote(trusted_comment) + " >/dev/null");
  return read_file(sig);
}

}  // namespace updater_test
