// Helper of the keychain test: loads the installation key from the Secret Service (never the file
// fallback), seals this process's own value and password, waits until the other process has stored
// both of its own, and reads them. It stops waiting once the stop file exists (the other one failed).
// Usage: store_keychain_probe <data_dir> <my-name> <other-name> <stop-file>
#include <chrono>
#include <iostream>
#include <thread>

#include "store/sealing_key.hpp"
#include "store/store.hpp"

namespace {

using orvane::remembered_accounts::Store;

// Whether the store's database holds a row for `id`, opened or not.
bool stored(Store& store, const char* sql, const std::string& id) {
  auto db = store.open_global_conn();
  if (!db) return false;
  auto stmt = db->prepare(sql);
  if (!stmt || !stmt->bind_text(1, id)) return false;
  auto step = stmt->step();
  return step && *step == orvane::sqlite::Step::Row;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: store_keychain_probe <data_dir> <me> <other> <stop-file>\n";
    return 2;
  }
  const std::filesystem::path data_dir = argv[1];
  const std::string me = argv[2];
  const std::string other = argv[3];
  const std::filesystem::path stop_file = argv[4];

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
  Store store(options);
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
  // The other process writes its value first and its password next; both must be there before
  // either is read.
  while (!stored(store, "SELECT 1 FROM app_storage_kv WHERE key = ?1", "probe_" + other) ||
         !stored(store, "SELECT 1 FROM remembered_accounts WHERE account = ?1", other)) {
    if (std::filesystem::exists(stop_file)) {
      std::cerr << me << ": " << other << " failed before it stored its values\n";
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  auto value = store.get_storage_value("probe_" + other);
  if (!value || !*value || **value != "written by " + other) {
    std::cerr << me << ": " << other << "'s value did not open" << (value ? "" : ": " + value.error()) << "\n";
    return 1;
  }
  auto accounts = store.list_remembered_accounts();
  bool password_ok = false;
  if (accounts) {
    for (const auto& a : *accounts) password_ok |= a.account == other && a.password == "password of " + other;
  }
  if (!password_ok) {
    std::cerr << me << ": " << other << "'s password did not open\n";
    return 1;
  }
  std::cout << me << ": read " << other << "'s values" << std::endl;
  return 0;
}
