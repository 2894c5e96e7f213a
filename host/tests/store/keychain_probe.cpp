// Helper of the keychain test: loads the installation key from the Secret Service (never the file
// fallback), writes this process's own value, waits for the other process's value and reads it.
// Usage: store_keychain_probe <data_dir> <my-name> <other-name>
#include <chrono>
#include <iostream>
#include <thread>

#include "store/sealing_key.hpp"
#include "store/store.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: store_keychain_probe <data_dir> <me> <other>\n";
    return 2;
  }
  const std::filesystem::path data_dir = argv[1];
  const std::string me = argv[2];
  const std::string other = argv[3];

  auto key = orvane::sealing::load_key({data_dir, true, std::chrono::milliseconds(5000)});
  if (!key) {
    std::cerr << me << ": " << key.error() << "\n";
    return 1;
  }
  if (key->source != orvane::sealing::KeySource::Keychain) {
    std::cerr << me << ": the key did not come from the keychain\n";
    return 1;
  }

  orvane::remembered_accounts::StoreOptions options;
  options.data_dir = orvane::remembered_accounts::fixed_data_dir(data_dir);
  options.use_keychain = true;
  options.keychain_timeout = std::chrono::milliseconds(5000);
  orvane::remembered_accounts::Store store(options);
  if (auto loaded = store.load_key(); !loaded) {
    std::cerr << me << ": " << loaded.error() << "\n";
    return 1;
  }
  if (auto set = store.set_auth_storage_value("probe_" + me, "written by " + me); !set) {
    std::cerr << me << ": " << set.error() << "\n";
    return 1;
  }
  if (auto saved = store.upsert_remembered_account({me, "password of " + me, {}, {}, {}}); !saved) {
    std::cerr << me << ": " << saved.error() << "\n";
    return 1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    auto value = store.get_storage_value("probe_" + other);
    if (!value) {
      std::cerr << me << ": reading " << other << "'s value failed: " << value.error() << "\n";
      return 1;
    }
    if (*value) {
      auto accounts = store.list_remembered_accounts();
      bool password_ok = false;
      if (accounts) {
        for (const auto& a : *accounts) password_ok |= a.account == other && a.password == "password of " + other;
      }
      if (**value != "written by " + other || !password_ok) {
        std::cerr << me << ": " << other << "'s values did not open\n";
        return 1;
      }
      std::cout << me << ": read " << other << "'s values" << std::endl;
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::cerr << me << ": " << other << " wrote nothing in time\n";
  return 1;
}
