// Test helper for native runs: writes key-value pairs into the key-value store of a data directory
// (default instance) with the file key, as a run without a keychain would, and prints a value.
// Usage: store_seed <data_dir> set <key> <value> | get <key>
#include <iostream>

#include "store/store.hpp"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: store_seed <data_dir> set <key> <value> | get <key>\n";
    return 2;
  }
  orvane::remembered_accounts::StoreOptions options;
  options.data_dir = orvane::remembered_accounts::fixed_data_dir(argv[1]);
  options.use_keychain = false;
  orvane::remembered_accounts::Store store(options);
  const std::string verb = argv[2];
  if (verb == "set" && argc == 5) {
    auto set = store.set_auth_storage_value(argv[3], argv[4]);
    if (!set) std::cerr << set.error() << "\n";
    return set ? 0 : 1;
  }
  if (verb == "get" && argc == 4) {
    auto value = store.get_storage_value(argv[3]);
    if (!value) {
      std::cerr << value.error() << "\n";
      return 1;
    }
    if (!*value) return 3;
    std::cout << **value << "\n";
    return 0;
  }
  std::cerr << "bad arguments\n";
  return 2;
}
