#pragma once
// A small owning wrapper over SQLite: one connection, statements prepared per use, results as
// Result<T> carrying SQLite's own message so callers can put it into their error texts.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace orvane::sqlite {

class Statement;

class Db {
 public:
  Db() = default;
  Db(Db&& other) noexcept : m_db(other.m_db) { other.m_db = nullptr; }
  Db& operator=(Db&& other) noexcept;
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  ~Db() { close(); }

  // Read-write, created when missing, URI names accepted, no per-connection mutex (0x8046): a
  // connection is used by one thread at a time, which its owner guarantees. The error is SQLite's
  // message, without any prefix.
  static Result<Db> open(const std::filesystem::path& path);

  Status set_busy_timeout_ms(int ms);
  Status exec(const char* sql);  // one or more statements without parameters
  Result<Statement> prepare(std::string_view sql);

  void close();
  bool is_open() const { return m_db != nullptr; }
  sqlite3* handle() const { return m_db; }
  std::string last_message() const;
  int last_code() const { return m_db ? (sqlite3_errcode(m_db) & 0xff) : SQLITE_MISUSE; }  // primary code

 private:
  explicit Db(sqlite3* db) : m_db(db) {}
  sqlite3* m_db = nullptr;
};

enum class Step { Row, Done };

class Statement {
 public:
  Statement(Statement&& other) noexcept : m_stmt(other.m_stmt), m_db(other.m_db) { other.m_stmt = nullptr; }
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(m_stmt); }

  int parameter_count() const { return sqlite3_bind_parameter_count(m_stmt); }

  // Parameters are numbered from 1, as in the SQL text (?1, ?2, ...).
  Status bind_text(int index, std::string_view text);
  Status bind_optional_text(int index, const std::optional<std::string>& text);
  Status bind_int64(int index, std::int64_t value);

  Result<Step> step();
  // Ends the statement's run, releasing what it reads, so the connection can write.
  void reset() { sqlite3_reset(m_stmt); }

  int column_type(int column) const { return sqlite3_column_type(m_stmt, column); }
  // The column's text when it is stored as TEXT and is valid UTF-8; otherwise an error describing
  // what was found. NULL is refused unless `allow_null`, in which case it gives nullopt.
  Result<std::optional<std::string>> column_text(int column, bool allow_null) const;
  Result<std::int64_t> column_int64(int column) const;

 private:
  friend class Db;
  Statement(sqlite3_stmt* stmt, sqlite3* db) : m_stmt(stmt), m_db(db) {}
  Status check(int rc) const;
  sqlite3_stmt* m_stmt = nullptr;
  sqlite3* m_db = nullptr;
};

}  // namespace orvane::sqlite
