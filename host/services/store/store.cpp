#include "store/store.hpp"

#include <spdlog/spdlog.h>

#include "store/sealing_key.hpp"
#include "store/sql.hpp"

namespace orvane::remembered_accounts {

namespace fs = std::filesystem;

Store::Store(StoreOptions options) : m_options(std::move(options)) {}

Store::~Store() { finish_key_load(); }

std::int64_t Store::now_ms() const {
  if (m_options.now_ms) return m_options.now_ms();
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

// ---- sealing ----

Status Store::load_key() {
  auto key = sealing_key();
  if (!key) return make_error(key.error());
  return Status::success();
}

Result<sealing::Key> Store::sealing_key() {
  std::unique_lock lock(m_key_mutex);
  // Concurrent first uses (and uses during the background load) wait for the one load running.
  m_key_loaded.wait(lock, [this] { return !m_key_loading; });
  if (m_key) return *m_key;
  m_key_loading = true;
  lock.unlock();
  Result<sealing::Key> loaded = load_key_now();
  lock.lock();
  m_key_loading = false;
  if (loaded) m_key = *loaded;  // a failure is not cached: the next use tries again
  m_key_loaded.notify_all();
  return loaded;
}

Result<sealing::Key> Store::load_key_now() {
  auto data_dir = resolve_data_dir();
  if (!data_dir) return make_error("load sealing key failed: " + data_dir.error());
  const sealing::KeyOptions options{*data_dir, m_options.use_keychain, m_options.keychain_timeout};
  auto loaded = m_options.key_loader ? m_options.key_loader(options) : sealing::load_key(options);
  if (!loaded) return make_error(loaded.error());
  return loaded->key;
}

void Store::begin_key_load() {
  std::lock_guard loader(m_loader_mutex);
  if (m_loader.joinable()) return;
  {
    // Marked before the thread starts, so that no use of the key can come first and load it itself.
    std::lock_guard lock(m_key_mutex);
    if (m_key || m_key_loading) return;
    m_key_loading = true;
  }
  m_loader = std::thread([this] {
    Result<sealing::Key> loaded = load_key_now();
    if (!loaded) spdlog::warn("local store: {}", loaded.error());
    std::lock_guard lock(m_key_mutex);
    m_key_loading = false;
    if (loaded) m_key = *loaded;
    m_key_loaded.notify_all();
  });
}

void Store::finish_key_load() {
  std::lock_guard loader(m_loader_mutex);
  if (m_loader.joinable()) m_loader.join();
}

Result<std::string> Store::seal_value(std::string_view plain) {
  auto key = sealing_key();
  if (!key) return make_error(key.error());
  return sealing::seal(*key, plain);
}

Result<std::string> Store::unseal_value(std::string_view stored) {
  if (!sealing::is_sealed(stored)) return std::string(stored);  // written before sealing existed
  auto key = sealing_key();
  if (!key) return make_error(key.error());
  return sealing::unseal(*key, stored);
}

// ---- connections ----

Status configure_conn(sqlite::Db& db) {
  if (auto timeout = db.set_busy_timeout_ms(5000); !timeout) {
    return make_error("configure sqlite busy timeout failed: " + timeout.error());
  }
  if (auto pragmas = db.exec(sql::kPragmas); !pragmas) {
    return make_error("configure sqlite pragmas failed: " + pragmas.error());
  }
  return Status::success();
}

std::function<Result<fs::path>()> fixed_data_dir(fs::path dir) {
  return [dir = std::move(dir)]() -> Result<fs::path> { return dir; };
}

Result<fs::path> Store::resolve_data_dir() const {
  if (!m_options.data_dir) return make_error("no data directory is known");
  auto dir = m_options.data_dir();
  if (!dir) return make_error(dir.error());
  if (dir->empty()) return make_error("no data directory is known");
  return dir;
}

Result<fs::path> Store::global_db_path() const {
  auto dir = resolve_data_dir();
  if (!dir) return make_error("resolve app_data_dir failed: " + dir.error());
  std::error_code ec;
  fs::create_directories(*dir, ec);
  if (ec) return make_error("create app_data_dir failed: " + ec.message());
  return *dir / kGlobalDbName;
}

Result<sqlite::Db> Store::open_global_conn() const {
  auto path = global_db_path();
  if (!path) return make_error(path.error());
  auto db = sqlite::Db::open(*path);
  if (!db) return make_error("open sqlite failed: " + db.error());
  if (auto configured = configure_conn(*db); !configured) return make_error(configured.error());
  if (auto table = db->exec(sql::kCreateRememberedAccounts); !table) {
    return make_error("create remembered table failed: " + table.error());
  }
  return std::move(db).value();
}

Result<fs::path> Store::storage_db_path() const {
  std::optional<InstanceProfile> profile;
  if (m_options.current_profile) profile = m_options.current_profile();
  if (!profile || profile->id == "default" || !profile->profile_dir) return global_db_path();
  std::error_code ec;
  fs::create_directories(*profile->profile_dir, ec);
  if (ec) return make_error("create profile storage dir failed: " + ec.message());
  return *profile->profile_dir / kProfileDbName;
}

Result<Store::LockedConn> Store::open_storage_conn() {
  auto path = storage_db_path();  // chosen before the lock is taken
  if (!path) return make_error(path.error());

  std::unique_lock lock(m_conn_mutex);
  if (m_conn_path && *m_conn_path == *path && m_conn.is_open()) {
    return LockedConn(std::move(lock), &m_conn, &*m_conn_path);
  }
  auto db = sqlite::Db::open(*path);
  if (!db) return make_error("open storage sqlite failed: " + db.error());
  if (auto configured = configure_conn(*db); !configured) return make_error(configured.error());
  if (auto table = db->exec(sql::kCreateStorageKv); !table) {
    return make_error("create storage table failed: " + table.error());
  }
  // Only a connection that opened fully replaces the cached one.
  m_conn = std::move(db).value();
  m_conn_path = *path;
  ++m_conn_opens;
  return LockedConn(std::move(lock), &m_conn, &*m_conn_path);
}

int Store::storage_opens() const {
  std::lock_guard lock(m_conn_mutex);
  return m_conn_opens;
}

}  // namespace orvane::remembered_accounts
