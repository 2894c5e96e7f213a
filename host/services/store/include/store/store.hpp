#pragma once
// The local store: the key-value store behind the web interface's storage (one table per app
// instance) and the remembered accounts of the sign-in view (one table for the installation), both
// in SQLite, with every stored value and password sealed.
//
// Files: `remembered_accounts.sqlite3` in the data directory holds `remembered_accounts` and the
// default instance's `app_storage_kv`; a non-default instance keeps its `app_storage_kv` in
// `<profile_dir>/app_storage.sqlite3`. The key-value file is chosen anew on every access.
//
// Threads: every method may be called from any thread. Key-value operations share one cached
// connection behind a mutex; each account operation opens, uses and closes its own connection.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/result.hpp"
#include "store/records.hpp"
#include "store/sealing.hpp"
#include "store/sealing_key.hpp"
#include "store/sqlite.hpp"

namespace orvane::remembered_accounts {

inline constexpr const char* kGlobalDbName = "remembered_accounts.sqlite3";
inline constexpr const char* kProfileDbName = "app_storage.sqlite3";

// What the store needs of the running app instance.
struct InstanceProfile {
  std::string id;                                  // "default" or "instance-<n>"
  std::optional<std::filesystem::path> profile_dir;  // absent for the default instance
};

struct StoreOptions {
  // The app data directory, asked on every access as the shell's path resolver would be; an error
  // text when it cannot be resolved (an empty function or an empty path counts as that too).
  std::function<Result<std::filesystem::path>()> data_dir;
  // The current instance, asked on every key-value access; none (or an empty function) means the
  // process runs as the default instance.
  std::function<std::optional<InstanceProfile>()> current_profile;
  // Where the sealing key comes from (the key file and its lock live in `data_dir`).
  bool use_keychain = true;
  std::chrono::milliseconds keychain_timeout{2000};
  std::shared_ptr<sealing::Keychain> keychain;  // the Secret Service when empty
  // Wall clock in milliseconds since the epoch; the system clock when empty.
  std::function<std::int64_t()> now_ms;
  // Reads or creates the key; `sealing::load_key` when empty (tests put a recorder in its place).
  std::function<Result<sealing::LoadedKey>(const sealing::KeyOptions&)> key_loader;
};

class Store {
 public:
  explicit Store(StoreOptions options);
  ~Store();  // waits for a key load started by `begin_key_load`
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Loads (or creates) the sealing key. A store whose key is not loaded yet loads it on first use.
  Status load_key();
  // Starts loading the key on a thread of its own and returns at once; the app calls this early in
  // setup, so that the keychain (which may take seconds to answer) holds up neither the event loop
  // nor any command. Every use of the key meanwhile waits for that one load instead of starting
  // its own. A failed load is logged; the next use of the key tries again.
  void begin_key_load();
  // Waits until a load started by `begin_key_load` has ended (the app calls it before logging shuts
  // down, since the load logs).
  void finish_key_load();

  // Key-value store.
  Status set_auth_storage_value(std::string key, std::string value);
  Status remove_auth_storage_key(std::string key);
  // Every readable entry. A row that cannot be read (its value no longer unseals, a damaged field)
  // is skipped and logged, so one bad row cannot empty the page's storage.
  Result<std::vector<StorageKvEntry>> list_auth_storage_entries();
  // One value for the host's own start-up reads; none for a blank key or a missing row.
  Result<std::optional<std::string>> get_storage_value(std::string_view key);

  // Remembered accounts.
  Result<std::vector<RememberedAccount>> list_remembered_accounts();  // newest first, at most 20
  Status upsert_remembered_account(RememberedAccountInput record);
  Status delete_remembered_account(std::string account);

  // Sealing under the installation's key (loaded on first use if need be). A value that does not
  // open under it is tried under the earlier keys still known (see `sealing::load_key`).
  Result<std::string> seal_value(std::string_view plain);
  Result<std::string> unseal_value(std::string_view stored);

  // Seals every stored value that opens only under an earlier key again under the current key, in
  // every database of the data directory (the installation's and each instance's), then forgets the
  // earlier keys that no value needs any more. A value that opens under no known key stays as it
  // is. The background load runs this once the key is there; an error leaves every key kept.
  Status seal_all_under_current_key();

  // Connection plumbing, public for the tests.
  Result<std::filesystem::path> global_db_path() const;
  Result<sqlite::Db> open_global_conn() const;
  Result<std::filesystem::path> storage_db_path() const;  // the key-value file of the current instance

  // The cached key-value connection, locked for as long as this object lives.
  class LockedConn {
   public:
    sqlite::Db& db() { return *m_db; }
    const std::filesystem::path& path() const { return *m_path; }

   private:
    friend class Store;
    LockedConn(std::unique_lock<std::mutex> lock, sqlite::Db* db, const std::filesystem::path* path)
        : m_lock(std::move(lock)), m_db(db), m_path(path) {}
    std::unique_lock<std::mutex> m_lock;
    sqlite::Db* m_db;
    const std::filesystem::path* m_path;
  };
  Result<LockedConn> open_storage_conn();

  // How many times the key-value connection has been opened (tests check it is cached).
  int storage_opens() const;

 private:
  struct KeyRing {
    sealing::Key current;
    std::vector<sealing::Key> previous;
    std::shared_ptr<sealing::KeyFileUse> file_use;  // held while `current` is the key file's
  };
  // An opened value; `stale` when it opened only under an earlier key and should be sealed again.
  struct Opened {
    std::string plain;
    bool stale = false;
  };
  // A value read under an earlier key, to be sealed again where it was read.
  struct Stale {
    std::string id;      // the row's key or account name
    std::string stored;  // the sealed text as read, so a newer write is never overwritten
    std::string plain;
  };

  Result<KeyRing> sealing_key();
  Result<KeyRing> load_key_now();  // one load, without the bookkeeping of `sealing_key`
  sealing::KeyOptions key_options(const std::filesystem::path& data_dir) const;
  Result<Opened> open_value(std::string_view stored);
  // Seals each value again under the current key with `update_sql` (?1 new text, ?2 id, ?3 old
  // text). A failure is logged: the value still opens under its earlier key next time. Answers the
  // positions in `stale` of the values left as they were.
  std::vector<std::size_t> seal_again(sqlite::Db& db, const char* update_sql, const std::vector<Stale>& stale,
                                      std::string_view what);
  // Seals again what the database at `path` holds under an earlier key only; adds the earlier keys
  // still needed to `needed`.
  Status seal_db_under_current_key(const std::filesystem::path& path, const KeyRing& ring,
                                   std::vector<sealing::Key>& needed);
  Result<std::filesystem::path> resolve_data_dir() const;
  std::int64_t now_ms() const;

  StoreOptions m_options;

  mutable std::mutex m_key_mutex;
  std::condition_variable m_key_loaded;
  bool m_key_loading = false;  // a load runs (on any thread); other uses wait for it
  std::optional<KeyRing> m_key;
  std::mutex m_loader_mutex;
  std::thread m_loader;

  // The one cached key-value connection: replaced only by a successful open, never emptied.
  mutable std::mutex m_conn_mutex;
  std::optional<std::filesystem::path> m_conn_path;
  sqlite::Db m_conn;
  int m_conn_opens = 0;
};

// A resolver that always answers `dir` (tests, tools).
std::function<Result<std::filesystem::path>()> fixed_data_dir(std::filesystem::path dir);

// Sets the busy time-out (5 s), then WAL journal and synchronous NORMAL.
Status configure_conn(sqlite::Db& db);

}  // namespace orvane::remembered_accounts
