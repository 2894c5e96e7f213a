#pragma once
// Shared fixtures of the store tests: a temporary data directory and stores on it that use the
// file key (only the keychain test talks to a Secret Service).

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "core/command.hpp"
#include "test_support.hpp"
#include "store/store.hpp"

namespace store_test {

namespace fs = std::filesystem;
using orvane::remembered_accounts::InstanceProfile;
using orvane::remembered_accounts::Store;
using orvane::remembered_accounts::StoreOptions;

using orvane::test_support::TempDir;

inline InstanceProfile instance_profile(const fs::path& data_dir, int n) {
  const std::string id = "instance-" + std::to_string(n);
  return {id, data_dir / "profiles" / id};
}

inline StoreOptions file_key_options(const fs::path& data_dir, std::optional<InstanceProfile> profile = std::nullopt) {
  StoreOptions options;
  options.data_dir = orvane::remembered_accounts::fixed_data_dir(data_dir);
  if (profile) options.current_profile = [profile] { return profile; };
  options.use_keychain = false;
  return options;
}

// A plain SQLite connection for looking at (or damaging) a store's file from outside.
class RawDb {
 public:
  explicit RawDb(const fs::path& path) {
    if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK) throw std::runtime_error("open failed");
    sqlite3_busy_timeout(m_db, 5000);
  }
  ~RawDb() { sqlite3_close(m_db); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  void exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      std::string text = error ? error : "exec failed";
      sqlite3_free(error);
      throw std::runtime_error(text);
    }
  }
  // The first column of the first row as text; nullopt without a row.
  std::optional<std::string> text(const std::string& sql, const std::string& param = {}) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(m_db));
    if (sqlite3_bind_parameter_count(stmt) > 0) sqlite3_bind_text(stmt, 1, param.c_str(), -1, SQLITE_TRANSIENT);
    std::optional<std::string> out;
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
      out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return out;
  }

 private:
  sqlite3* m_db = nullptr;
};

// Runs one command through the table; task bodies run at once on this thread.
inline orvane::Answer call(const orvane::CommandTable& table, const std::string& name, orvane::Json args) {
  std::optional<orvane::Answer> answer;
  table.dispatch(name, std::move(args), "main", [&](orvane::Answer a) { answer.emplace(std::move(a)); }, {});
  if (!answer) throw std::runtime_error("no answer for " + name);
  return std::move(*answer);
}

}  // namespace store_test
