#pragma once
// The schema and statements of the local store, exactly as they run.

namespace orvane::remembered_accounts::sql {

inline constexpr const char* kPragmas = R"(PRAGMA journal_mode = WAL;
         PRAGMA synchronous = NORMAL;)";

inline constexpr const char* kCreateRememberedAccounts = R"(CREATE TABLE IF NOT EXISTS remembered_accounts (
        account TEXT PRIMARY KEY NOT NULL,
        password TEXT NOT NULL,
        uid TEXT,
        avatar TEXT,
        name TEXT,
        updated_at_ms INTEGER NOT NULL
      );)";

inline constexpr const char* kCreateStorageKv = R"(CREATE TABLE IF NOT EXISTS app_storage_kv (
        key TEXT PRIMARY KEY NOT NULL,
        value TEXT NOT NULL
      );)";

inline constexpr const char* kSetKv = R"(INSERT INTO app_storage_kv (key, value)
       VALUES (?1, ?2)
       ON CONFLICT(key) DO UPDATE SET value = excluded.value)";

inline constexpr const char* kRemoveKv = "DELETE FROM app_storage_kv WHERE key = ?1";

inline constexpr const char* kListKv = "SELECT key, value FROM app_storage_kv";

inline constexpr const char* kGetKv = "SELECT value FROM app_storage_kv WHERE key = ?1 LIMIT 1";

// Seals a value again: only while it still holds what was read, so a newer write stands.
inline constexpr const char* kResealKv = "UPDATE app_storage_kv SET value = ?1 WHERE key = ?2 AND value = ?3";

inline constexpr const char* kUpsertAccount =
    R"(INSERT INTO remembered_accounts (account, password, uid, avatar, name, updated_at_ms)
       VALUES (?1, ?2, ?3, ?4, ?5, ?6)
       ON CONFLICT(account) DO UPDATE SET
         password = excluded.password,
         uid = excluded.uid,
         avatar = excluded.avatar,
         name = excluded.name,
         updated_at_ms = excluded.updated_at_ms)";

inline constexpr const char* kResealAccount =
    "UPDATE remembered_accounts SET password = ?1 WHERE account = ?2 AND password = ?3";

// Every table that holds sealed values: the statement listing each row's id and value, and the one
// sealing a value again.
struct SealedColumn {
  const char* table;
  const char* list_sql;
  const char* reseal_sql;
};
inline constexpr SealedColumn kSealedColumns[] = {
    {"remembered_accounts", "SELECT account, password FROM remembered_accounts", kResealAccount},
    {"app_storage_kv", kListKv, kResealKv},
};

inline constexpr const char* kTableExists = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1";

inline constexpr const char* kDeleteAccount = "DELETE FROM remembered_accounts WHERE account = ?1";

inline constexpr const char* kListAccounts = R"(SELECT account, password, uid, avatar, name, updated_at_ms
       FROM remembered_accounts
       ORDER BY updated_at_ms DESC
       LIMIT 20)";

}  // namespace orvane::remembered_accounts::sql
