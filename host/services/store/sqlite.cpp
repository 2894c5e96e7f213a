/*
 * Turns SQLite's C calls into owned connections and statements whose failures come back as values
 * carrying SQLite's message. A connection is opened, prepares a statement, and the caller then
 * binds values, steps, and reads columns while a row is current. A statement borrows the
 * connection's handle to fetch error text, so the connection must stay open while the statement is
 * in use. Column reads check the stored type first, so SQLite's silent conversions never happen.
 */
#include "store/sqlite.hpp"

#include "core/text.hpp"

namespace orvane::sqlite {

// The connection held so far is closed before the new handle is taken over; without the self
// check, a self-move would close the handle it is meant to keep.
Db& Db::operator=(Db&& other) noexcept {
  if (this != &other) {
    close();
    m_db = other.m_db;
    other.m_db = nullptr;
  }
  return *this;
}

Result<Db> Db::open(const std::filesystem::path& path) {
  constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  static_assert(kFlags == 0x8046);
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, kFlags, nullptr);
  Db db(raw);  // owns the handle even when the open failed, so it is always closed
  if (rc != SQLITE_OK) {
    // SQLite leaves the handle null when it cannot allocate one, so the text then comes from the
    // code alone. It is copied before `db` closes the handle that owns it.
    std::string message = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return make_error(std::move(message));
  }
  return db;
}

void Db::close() {
  if (m_db) {
    // Statements are finalised by their owners before this; close_v2 copes if one is still open.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
  }
}

std::string Db::last_message() const { return m_db ? sqlite3_errmsg(m_db) : "no connection"; }

Status Db::set_busy_timeout_ms(int ms) {
  if (sqlite3_busy_timeout(m_db, ms) != SQLITE_OK) return make_error(last_message());
  return Status::success();
}

// Stops at the first failing statement; earlier ones keep their effect unless the SQL opened a
// transaction.
Status Db::exec(const char* sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return make_error(std::move(text));
  }
  return Status::success();
}

Result<Statement> Db::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // The length is passed, so `sql` needs no terminating NUL. Only the first statement is compiled.
  const int rc = sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return make_error(last_message());
  }
  return Statement(stmt, m_db);
}

// Must directly follow the call that gave `rc`, since a later call on the connection replaces the
// message.
Status Statement::check(int rc) const {
  if (rc == SQLITE_OK) return Status::success();
  return make_error(sqlite3_errmsg(m_db));
}

Status Statement::bind_text(int index, std::string_view text) {
  // SQLITE_TRANSIENT: SQLite copies the bytes, so the caller's buffer may go away before the step.
  return check(sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

Status Statement::bind_optional_text(int index, const std::optional<std::string>& text) {
  // nullopt is stored as NULL, an empty string as empty TEXT.
  if (!text) return check(sqlite3_bind_null(m_stmt, index));
  return bind_text(index, *text);
}

Status Statement::bind_int64(int index, std::int64_t value) {
  return check(sqlite3_bind_int64(m_stmt, index, value));
}

Result<Step> Statement::step() {
  const int rc = sqlite3_step(m_stmt);
  if (rc == SQLITE_ROW) return Step::Row;
  if (rc == SQLITE_DONE) return Step::Done;
  return make_error(sqlite3_errmsg(m_db));
}

namespace {
const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "INTEGER";
    case SQLITE_FLOAT:
      return "REAL";
    case SQLITE_TEXT:
      return "TEXT";
    case SQLITE_BLOB:
      return "BLOB";
    default:
      return "NULL";
  }
}
}  // namespace

Result<std::optional<std::string>> Statement::column_text(int column, bool allow_null) const {
  // An integer 42 in column 0 gives "invalid column type INTEGER at index 0, expected TEXT" rather
  // than "42".
  const int type = sqlite3_column_type(m_stmt, column);
  if (type == SQLITE_NULL && allow_null) return std::optional<std::string>();
  if (type != SQLITE_TEXT) {
    return make_error("invalid column type " + std::string(type_name(type)) + " at index " +
                      std::to_string(column) + ", expected TEXT");
  }
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
  // Asked after the text call, so it counts UTF-8 bytes; using it keeps embedded NULs. The copy is
  // needed because the next step or reset invalidates `bytes`.
  const int size = sqlite3_column_bytes(m_stmt, column);
  std::string text(bytes ? bytes : "", static_cast<std::size_t>(size));
  if (!text::is_valid_utf8(text)) {
    return make_error("invalid UTF-8 text at index " + std::to_string(column));
  }
  return std::optional<std::string>(std::move(text));
}

// NULL is an error here, as is a number stored as text.
Result<std::int64_t> Statement::column_int64(int column) const {
  const int type = sqlite3_column_type(m_stmt, column);
  if (type != SQLITE_INTEGER) {
    return make_error("invalid column type " + std::string(type_name(type)) + " at index " +
                      std::to_string(column) + ", expected INTEGER");
  }
  return static_cast<std::int64_t>(sqlite3_column_int64(m_stmt, column));
}

}  // namespace orvane::sqlite
