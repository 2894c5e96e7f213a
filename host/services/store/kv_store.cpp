// The key-value store: one row per storage key in `app_storage_kv`, the value sealed.
#include <spdlog/spdlog.h>

#include "store/sql.hpp"
#include "store/store.hpp"
#include "store/text.hpp"

namespace orvane::remembered_accounts {

// Only the key is checked for being blank; an empty value is stored like any other. kSetKv is an
// upsert, so writing an existing key replaces its sealed text instead of failing on the primary
// key.
Status Store::set_auth_storage_value(std::string key, std::string value) {
  const std::string_view trimmed = store_text::trim(key);
  if (trimmed.empty()) return make_error("key is required");
  auto sealed = seal_value(value);  // before the lock: the key may still have to be loaded
  if (!sealed) return make_error(sealed.error());

  auto conn = open_storage_conn();
  if (!conn) return make_error(conn.error());
  // Declared after conn, the statement is destroyed first, while the connection is still locked.
  // The other methods here keep the same order.
  auto stmt = conn->db().prepare(sql::kSetKv);
  if (!stmt) return make_error("set kv failed: " + stmt.error());
  Status bound = stmt->bind_text(1, trimmed);
  if (bound) bound = stmt->bind_text(2, *sealed);
  if (!bound) return make_error("set kv failed: " + bound.error());
  if (auto done = stmt->step(); !done) return make_error("set kv failed: " + done.error());
  return Status::success();
}

Status Store::remove_auth_storage_key(std::string key) {
  const std::string_view trimmed = store_text::trim(key);
  // A blank key counts as already removed, since set_auth_storage_value refuses to store one. A
  // key without a row succeeds too: the DELETE then matches nothing and still finishes normally.
  if (trimmed.empty()) return Status::success();
  auto conn = open_storage_conn();
  if (!conn) return make_error(conn.error());
  auto stmt = conn->db().prepare(sql::kRemoveKv);
  if (!stmt) return make_error("remove kv failed: " + stmt.error());
  if (auto bound = stmt->bind_text(1, trimmed); !bound) return make_error("remove kv failed: " + bound.error());
  if (auto done = stmt->step(); !done) return make_error("remove kv failed: " + done.error());
  return Status::success();
}

Result<std::vector<StorageKvEntry>> Store::list_auth_storage_entries() {
  auto conn = open_storage_conn();
  if (!conn) return make_error(conn.error());
  auto stmt = conn->db().prepare(sql::kListKv);
  if (!stmt) return make_error("prepare kv query failed: " + stmt.error());
  // SQLite reads an unbound parameter as NULL, so a statement that came to expect one would run
  // and quietly give wrong rows; this check turns that into an error.
  if (stmt->parameter_count() != 0) {
    return make_error("query kv rows failed: the statement expects " + std::to_string(stmt->parameter_count()) +
                      " parameters");
  }
  std::vector<StorageKvEntry> entries;
  std::vector<Stale> stale;
  for (;;) {
    auto step = stmt->step();
    // Unlike a single unreadable row, a failing step ends the whole call and drops the entries
    // gathered so far.
    if (!step) return make_error("map kv row failed: " + step.error());
    if (*step == sqlite::Step::Done) break;

    auto key = stmt->column_text(0, false);
    if (!key) {
      spdlog::warn("key-value store: skipped a row whose key cannot be read: {}", key.error());
      continue;
    }
    auto stored = stmt->column_text(1, false);
    if (!stored) {
      spdlog::warn("key-value store: skipped `{}`, its value cannot be read: {}", **key, stored.error());
      continue;
    }
    // A value that opens under no known key stays stored: it opens again once its key is back
    // (a keychain that was away).
    auto value = open_value(**stored);
    if (!value) {
      spdlog::warn("key-value store: skipped `{}`, kept as stored: {}", **key, value.error());
      continue;
    }
    // The key and the plain text are copied because the next line moves both into the result. The
    // sealed text goes along for kResealKv to compare with the row.
    if (value->stale) stale.push_back({**key, std::move(**stored), value->plain});
    entries.push_back({std::move(**key), std::move(value->plain)});
  }
  if (!stale.empty()) {
    stmt->reset();  // ends the listing's read before the writes
    // The returned positions are ignored: a row that could not be sealed again keeps its old text,
    // and its plain value is already in entries.
    seal_again(conn->db(), sql::kResealKv, stale, "key-value store");
  }
  return entries;
}

// Here a value that cannot be read or opened is an error, not skipped as in the listing, so the
// caller can tell it from a missing row.
Result<std::optional<std::string>> Store::get_storage_value(std::string_view key) {
  const std::string_view trimmed = store_text::trim(key);
  if (trimmed.empty()) return std::optional<std::string>();
  auto conn = open_storage_conn();
  if (!conn) return make_error(conn.error());
  auto stmt = conn->db().prepare(sql::kGetKv);
  if (!stmt) return make_error("prepare kv single query failed: " + stmt.error());
  if (stmt->parameter_count() != 1) {
    return make_error("query kv single row failed: the statement expects " +
                      std::to_string(stmt->parameter_count()) + " parameters");
  }
  if (auto bound = stmt->bind_text(1, trimmed); !bound) {
    return make_error("query kv single row failed: " + bound.error());
  }
  auto step = stmt->step();
  if (!step) return make_error("read kv single row failed: " + step.error());
  if (*step == sqlite::Step::Done) return std::optional<std::string>();
  auto stored = stmt->column_text(0, false);
  if (!stored) return make_error("decode kv single row failed: " + stored.error());
  auto value = open_value(**stored);
  if (!value) return make_error(value.error());
  if (value->stale) {
    stmt->reset();  // ends the read before the write
    // The id is the trimmed key, as the row was found under it. The plain text is copied because
    // it is still returned below.
    seal_again(conn->db(), sql::kResealKv, {{std::string(trimmed), std::move(**stored), value->plain}},
               "key-value store");
  }
  return std::optional<std::string>(std::move(value->plain));
}

}  // namespace orvane::remembered_accounts
