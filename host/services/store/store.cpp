#include "store/store.hpp"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>

#include "core/app_dirs.hpp"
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

Result<Store::KeyRing> Store::sealing_key() {
  std::unique_lock lock(m_key_mutex);
  // Concurrent first uses (and uses during the background load) wait for the one load running.
  m_key_loaded.wait(lock, [this] { return !m_key_loading; });
  if (m_key) return *m_key;
  m_key_loading = true;
  lock.unlock();
  Result<KeyRing> loaded = load_key_now();
  lock.lock();
  m_key_loading = false;
  if (loaded) m_key = *loaded;  // a failure is not cached: the next use tries again
  m_key_loaded.notify_all();
  return loaded;
}

sealing::KeyOptions Store::key_options(const fs::path& data_dir) const {
  return {data_dir, m_options.use_keychain, m_options.keychain_timeout, m_options.keychain};
}

Result<Store::KeyRing> Store::load_key_now() {
  auto data_dir = resolve_data_dir();
  if (!data_dir) return make_error("load sealing key failed: " + data_dir.error());
  const sealing::KeyOptions options = key_options(*data_dir);
  auto loaded = m_options.key_loader ? m_options.key_loader(options) : sealing::load_key(options);
  if (!loaded) return make_error(loaded.error());
  return KeyRing{loaded->key, std::move(loaded->previous), std::move(loaded->file_use)};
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
    Result<KeyRing> loaded = load_key_now();
    if (!loaded) spdlog::warn("local store: {}", loaded.error());
    {
      std::lock_guard lock(m_key_mutex);
      m_key_loading = false;
      if (loaded) m_key = *loaded;
      m_key_loaded.notify_all();
    }
    // Uses of the key go on meanwhile: this only seals again what an earlier key sealed.
    if (loaded && !loaded->previous.empty()) {
      if (auto sealed = seal_all_under_current_key(); !sealed) spdlog::warn("local store: {}", sealed.error());
    }
  });
}

void Store::finish_key_load() {
  std::lock_guard loader(m_loader_mutex);
  if (m_loader.joinable()) m_loader.join();
}

Result<std::string> Store::seal_value(std::string_view plain) {
  auto ring = sealing_key();
  if (!ring) return make_error(ring.error());
  return sealing::seal(ring->current, plain);
}

Result<std::string> Store::unseal_value(std::string_view stored) {
  auto opened = open_value(stored);
  if (!opened) return make_error(opened.error());
  return std::move(opened->plain);
}

Result<Store::Opened> Store::open_value(std::string_view stored) {
  if (!sealing::is_sealed(stored)) return Opened{std::string(stored), false};  // written before sealing existed
  auto ring = sealing_key();
  if (!ring) return make_error(ring.error());
  auto plain = sealing::unseal(ring->current, stored);
  if (plain) return Opened{std::move(*plain), false};
  for (const sealing::Key& key : ring->previous) {
    if (auto older = sealing::unseal(key, stored)) return Opened{std::move(*older), true};
  }
  return make_error(plain.error());
}

std::vector<std::size_t> Store::seal_again(sqlite::Db& db, const char* update_sql, const std::vector<Stale>& stale,
                                           std::string_view what) {
  std::size_t done = 0;
  std::string problem;
  std::vector<std::size_t> left;
  for (std::size_t i = 0; i < stale.size(); ++i) {
    const Stale& value = stale[i];
    auto sealed = seal_value(value.plain);
    if (!sealed) {
      problem = sealed.error();
      left.push_back(i);
      continue;
    }
    auto stmt = db.prepare(update_sql);
    Status written = stmt ? Status::success() : Status(make_error(stmt.error()));
    if (written) written = stmt->bind_text(1, *sealed);
    if (written) written = stmt->bind_text(2, value.id);
    if (written) written = stmt->bind_text(3, value.stored);
    if (written) {
      auto step = stmt->step();
      if (!step) written = make_error(step.error());
    }
    if (written) {
      ++done;
    } else {
      problem = written.error();
      left.push_back(i);
    }
  }
  if (done > 0) spdlog::info("{}: sealed {} value(s) again under the current key", what, done);
  if (done < stale.size()) {
    spdlog::warn("{}: {} value(s) stay sealed under an earlier key: {}", what, stale.size() - done, problem);
  }
  return left;
}

Status Store::seal_all_under_current_key() {
  auto ring = sealing_key();
  if (!ring) return make_error(ring.error());
  if (ring->previous.empty()) return Status::success();
  auto data_dir = resolve_data_dir();
  if (!data_dir) return make_error("seal values again failed: " + data_dir.error());

  std::vector<fs::path> dbs{*data_dir / kGlobalDbName};
  const fs::path profiles = *data_dir / kProfilesDirName;
  std::error_code ec;
  if (fs::is_directory(profiles, ec)) {
    for (fs::directory_iterator it(profiles, ec), end; !ec && it != end; it.increment(ec)) {
      dbs.push_back(it->path() / kProfileDbName);
    }
  }
  if (ec) return make_error("seal values again failed: list " + profiles.string() + ": " + ec.message());

  std::vector<sealing::Key> needed;
  Status unread = Status::success();
  for (const fs::path& db : dbs) {
    if (!fs::exists(db, ec)) continue;
    if (auto sealed = seal_db_under_current_key(db, *ring, needed); !sealed) unread = sealed;
  }
  // A database that cannot be read may hold values under any earlier key: every key stays.
  if (!unread) return make_error(unread.error() + "; every earlier key is kept");
  // Forgetting is tried again at the next start, so it never holds up quitting for long behind another
  // process's key lock.
  sealing::KeyOptions options = key_options(*data_dir);
  options.lock_wait = std::chrono::milliseconds(500);
  return sealing::forget_earlier_keys(options, ring->previous, needed);
}

Status Store::seal_db_under_current_key(const fs::path& path, const KeyRing& ring, std::vector<sealing::Key>& needed) {
  const std::string prefix = "seal values again failed: " + path.string() + ": ";
  auto db = sqlite::Db::open(path);
  if (!db) return make_error(prefix + db.error());
  if (auto ready = configure_conn(*db); !ready) return make_error(prefix + ready.error());
  for (const sql::SealedColumn& column : sql::kSealedColumns) {
    auto exists = db->prepare(sql::kTableExists);
    if (!exists) return make_error(prefix + exists.error());
    if (auto bound = exists->bind_text(1, column.table); !bound) return make_error(prefix + bound.error());
    auto found = exists->step();
    if (!found) return make_error(prefix + found.error());
    if (*found == sqlite::Step::Done) continue;

    auto stmt = db->prepare(column.list_sql);
    if (!stmt) return make_error(prefix + stmt.error());
    std::vector<Stale> stale;
    std::vector<std::size_t> opened_by;  // per stale value, its key's position in `ring.previous`
    for (;;) {
      auto step = stmt->step();
      if (!step) return make_error(prefix + step.error());
      if (*step == sqlite::Step::Done) break;
      auto id = stmt->column_text(0, false);
      auto stored = stmt->column_text(1, false);
      // A row that cannot be read as text holds no sealed value.
      if (!id || !stored || !sealing::is_sealed(**stored) || sealing::unseal(ring.current, **stored)) continue;
      for (std::size_t k = 0; k < ring.previous.size(); ++k) {
        if (auto plain = sealing::unseal(ring.previous[k], **stored)) {
          stale.push_back({std::move(**id), std::move(**stored), std::move(*plain)});
          opened_by.push_back(k);
          break;
        }
      }
    }
    stmt->reset();  // ends the listing's read before the writes
    for (std::size_t left : seal_again(*db, column.reseal_sql, stale, column.table)) {
      needed.push_back(ring.previous[opened_by[left]]);
    }
  }
  return Status::success();
}

// ---- connections ----

namespace {

constexpr mode_t kPrivateDir = 0700;
constexpr mode_t kPrivateFile = 0600;

// Makes a directory the user's alone; earlier versions left theirs open to others.
void make_private_dir(const fs::path& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 07777) != kPrivateDir) {
    ::chmod(dir.c_str(), kPrivateDir);
  }
}

void make_private_file(const fs::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != kPrivateFile) {
    ::chmod(file.c_str(), kPrivateFile);
  }
}

constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};

// Creates a database file private before SQLite opens it (SQLite gives the "-wal" and "-shm" files
// the database file's mode), and makes the files of an existing database private.
void make_private_db_files(const fs::path& db) {
  const int fd = ::open(db.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kPrivateFile);
  if (fd >= 0) ::close(fd);  // an error here is SQLite's to report when it opens the file
  make_private_file(db);
  for (const char* side : kSideFiles) make_private_file(db.string() + side);
}

bool is_damage(int code) { return code == SQLITE_NOTADB || code == SQLITE_CORRUPT; }

// Looks at the file again, read-only: is it still not a database?
bool still_damaged(const fs::path& db) {
  sqlite3* raw = nullptr;
  bool damaged = false;
  if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    damaged = is_damage(sqlite3_exec(raw, "PRAGMA schema_version", nullptr, nullptr, nullptr) & 0xff);
  }
  sqlite3_close(raw);
  return damaged;
}

std::string utc_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::gmtime_r(&now, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &tm);
  return buffer;
}

// A failure that would repeat on every call is logged once per file and process.
bool first_report(const fs::path& db) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  std::lock_guard lock(mutex);
  return reported.insert(db.string()).second;
}

// Moves a database file that is not a database aside, kept for inspection as
// "<name>.damaged-<UTC time>", so that a fresh one can start in its place; otherwise every call
// would fail on every start, and the user would be signed out each time. Processes that find the
// damage together are ordered by a lock on the damaged file; the later ones find it gone. Answers
// whether a fresh open is worth trying.
bool set_aside_damaged(const fs::path& db, const std::string& reason) {
  const int fd = ::open(db.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT;
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  bool retry = true;
  if (still_damaged(db)) {
    const std::string stamp = utc_stamp();
    fs::path aside = db.string() + ".damaged-" + stamp;
    for (int n = 1; fs::exists(aside); ++n) aside = db.string() + ".damaged-" + stamp + "-" + std::to_string(n);
    if (::rename(db.c_str(), aside.c_str()) == 0) {
      make_private_file(aside);
      // The journal belongs to the damaged file; left beside a fresh one it would be replayed into it.
      for (const char* side : kSideFiles) {
        const fs::path from = db.string() + side;
        if (fs::exists(from)) ::rename(from.c_str(), (aside.string() + side).c_str());
      }
      spdlog::warn("local store: {} is damaged ({}); kept as {}, a fresh one starts in its place", db.string(), reason,
                   aside.filename().string());
    } else {
      if (first_report(db)) {
        spdlog::error("local store: {} is damaged ({}) and cannot be set aside: {}", db.string(), reason,
                      std::strerror(errno));
      }
      retry = false;
    }
  }
  ::close(fd);
  return retry;
}

// Opens a store database configured and with its table, starting afresh (once) when the file is
// not a database.
Result<sqlite::Db> open_store_db(const fs::path& path, const char* create_table, std::string_view open_error,
                                 std::string_view table_error) {
  for (int attempt = 0;; ++attempt) {
    make_private_db_files(path);
    auto db = sqlite::Db::open(path);
    if (!db) return make_error(std::string(open_error) + db.error());
    Status ready = configure_conn(*db);
    if (ready) {
      if (auto table = db->exec(create_table); !table) ready = make_error(std::string(table_error) + table.error());
    }
    if (ready) {
      for (const char* side : kSideFiles) make_private_file(path.string() + side);
      return std::move(db).value();
    }
    const int code = db->last_code();
    db->close();
    if (attempt > 0 || !is_damage(code) || !set_aside_damaged(path, ready.error())) return make_error(ready.error());
  }
}

}  // namespace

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
  make_private_dir(*dir);
  return *dir / kGlobalDbName;
}

Result<sqlite::Db> Store::open_global_conn() const {
  auto path = global_db_path();
  if (!path) return make_error(path.error());
  return open_store_db(*path, sql::kCreateRememberedAccounts, "open sqlite failed: ", "create remembered table failed: ");
}

Result<fs::path> Store::storage_db_path() const {
  std::optional<InstanceProfile> profile;
  if (m_options.current_profile) profile = m_options.current_profile();
  if (!profile || profile->id == "default" || !profile->profile_dir) return global_db_path();
  std::error_code ec;
  fs::create_directories(*profile->profile_dir, ec);
  if (ec) return make_error("create profile storage dir failed: " + ec.message());
  make_private_dir(*profile->profile_dir);
  return *profile->profile_dir / kProfileDbName;
}

Result<Store::LockedConn> Store::open_storage_conn() {
  auto path = storage_db_path();  // chosen before the lock is taken
  if (!path) return make_error(path.error());

  std::unique_lock lock(m_conn_mutex);
  if (m_conn_path && *m_conn_path == *path && m_conn.is_open()) {
    return LockedConn(std::move(lock), &m_conn, &*m_conn_path);
  }
  auto db = open_store_db(*path, sql::kCreateStorageKv, "open storage sqlite failed: ", "create storage table failed: ");
  if (!db) return make_error(db.error());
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
