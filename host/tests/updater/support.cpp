/*
 * Builds shell command lines for minisign, with the paths quoted, and runs them to make real keys
 * and signatures.
 */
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
    // A quote closes the string, adds an escaped one and reopens it: a'b becomes 'a'\''b'.
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

void run(const std::string& command_line) {
  int rc = std::system(command_line.c_str());
  // A failure here leaves only run itself; its callers carry on.
  ASSERT_EQ(rc, 0) << command_line;
}

KeyPair make_key_pair(const std::filesystem::path& dir, const std::string& name) {
  KeyPair key{dir / (name + ".pub"), dir / (name + ".key")};
  run("minisign -G -W -f -p " + quote(key.public_file) + " -s " + quote(key.secret_file) + " >/dev/null");
  return key;
}

std::string sign(const KeyPair& key, const std::filesystem::path& file, SignMode mode,
                 const std::string& trusted_comment) {
  // The mode in the name keeps both signatures of one file apart, as in f.plain.minisig.
  std::filesystem::path sig = file.string() + (mode == SignMode::Plain ? ".plain" : ".prehashed") + ".minisig";
  run(std::string("minisign -S ") + (mode == SignMode::Plain ? "-l " : "") + "-s " + quote(key.secret_file) +
      " -m " + quote(file) + " -x " + quote(sig) + " -t " + quote(trusted_comment) + " >/dev/null");
  return read_file(sig);
}

}  // namespace updater_test
