// Remembered accounts: one row per account name in `remembered_accounts`, the password sealed. Each
// operation opens its own connection and runs one autocommitted statement.
#include <spdlog/spdlog.h>

#include "store/sql.hpp"
#include "store/store.hpp"
#include "store/text.hpp"

namespace orvane::remembered_accounts {

// The account name is trimmed before it becomes the row's key, while the password is sealed
// exactly as received. Sealing comes before this call opens its connection, so a failure there
// returns with no statement prepared.
Status Store::upsert_remembered_account(RememberedAccountInput record) {
  const std::string account(store_text::trim(record.account));
  if (account.empty()) return make_error("account is required");
  auto sealed = seal_value(record.password);
  if (!sealed) return make_error(sealed.error());

  auto db = open_global_conn();
  if (!db) return make_error(db.error());
  const std::int64_t updated_at_ms = now_ms();
  auto stmt = db->prepare(sql::kUpsertAccount);
  if (!stmt) return make_error("upsert failed: " + stmt.error());
  // Parameters 1 to 6 must stay in the order sql::kUpsertAccount expects. Each later bind runs
  // only while the earlier ones succeeded, so `bound` ends up holding the first failure and its
  // text is what the caller sees.
  Status bound = stmt->bind_text(1, account);
  if (bound) bound = stmt->bind_text(2, *sealed);
  if (bound) bound = stmt->bind_optional_text(3, record.uid);
  if (bound) bound = stmt->bind_optional_text(4, record.avatar);
  if (bound) bound = stmt->bind_optional_text(5, record.name);
  if (bound) bound = stmt->bind_int64(6, updated_at_ms);
  if (!bound) return make_error("upsert failed: " + bound.error());
  if (auto done = stmt->step(); !done) return make_error("upsert failed: " + done.error());
  return Status::success();
}

// A name that is blank after trimming counts as already deleted and succeeds without opening the
// database, whereas the upsert rejects it. Success does not tell whether a row existed, since only
// a failed step is reported.
Status Store::delete_remembered_account(std::string account) {
  const std::string_view trimmed = store_text::trim(account);
  if (trimmed.empty()) return Status::success();
  auto db = open_global_conn();
  if (!db) return make_error(db.error());
  auto stmt = db->prepare(sql::kDeleteAccount);
  if (!stmt) return make_error("delete failed: " + stmt.error());
  if (auto bound = stmt->bind_text(1, trimmed); !bound) return make_error("delete failed: " + bound.error());
  if (auto done = stmt->step(); !done) return make_error("delete failed: " + done.error());
  return Status::success();
}

Result<std::vector<RememberedAccount>> Store::list_remembered_accounts() {
  auto db = open_global_conn();
  if (!db) return make_error(db.error());
  auto stmt = db->prepare(sql::kListAccounts);
  if (!stmt) return make_error("prepare query failed: " + stmt.error());
  // Nothing is bound here, and SQLite treats an unbound parameter as NULL. A placeholder slipped
  // into sql::kListAccounts would thus quietly change the rows, so it is turned into an error.
  if (stmt->parameter_count() != 0) {
    return make_error("query rows failed: the statement expects " + std::to_string(stmt->parameter_count()) +
                      " parameters");
  }
  std::vector<RememberedAccount> accounts;
  std::vector<Stale> stale;
  for (;;) {
    auto step = stmt->step();
    // Unlike an unreadable row, a failed step ends the listing: the rows gathered so far are
    // dropped and nothing is sealed again.
    if (!step) return make_error("map row failed: " + step.error());
    if (*step == sqlite::Step::Done) break;

    // A row that cannot be read is skipped (and logged) rather than failing the whole listing. The
    // account name is not logged: it is often a phone number.
    RememberedAccount row;
    // The flag is false for the two columns dereferenced below without a null check and true for
    // the three handed on as optionals. The indexes follow the column order of sql::kListAccounts.
    auto account = stmt->column_text(0, false);
    auto stored = stmt->column_text(1, false);
    auto uid = stmt->column_text(2, true);
    auto avatar = stmt->column_text(3, true);
    auto name = stmt->column_text(4, true);
    auto updated = stmt->column_int64(5);
    std::string problem;
    // Walks the six results in column order and keeps the first error, so if both `uid` and
    // `updated` fail, the log names the one for `uid`.
    for (const std::string* error :
         {account ? nullptr : &account.error(), stored ? nullptr : &stored.error(), uid ? nullptr : &uid.error(),
          avatar ? nullptr : &avatar.error(), name ? nullptr : &name.error(), updated ? nullptr : &updated.error()}) {
      if (error && problem.empty()) problem = *error;
    }
    if (!problem.empty()) {
      spdlog::warn("remembered accounts: skipped a row that cannot be read: {}", problem);
      continue;
    }
    // A password that opens under no known key stays stored: it opens again once its key is back.
    auto password = open_value(**stored);
    if (!password) {
      spdlog::warn("remembered accounts: skipped a row, kept as stored: {}", password.error());
      continue;
    }
    // Must come before the moves below, because it copies the account name and the plain password
    // that they empty. The stored text can be moved, as the row has no further use for it.
    if (password->stale) stale.push_back({**account, std::move(**stored), password->plain});
    row.account = std::move(**account);
    row.password = std::move(password->plain);
    row.uid = std::move(*uid);
    row.avatar = std::move(*avatar);
    row.name = std::move(*name);
    row.updated_at_ms = *updated;
    accounts.push_back(std::move(row));
  }
  // The accounts already hold their plain passwords at this point, and no result of the resealing
  // is checked, so the listing does not depend on it.
  if (!stale.empty()) {
    stmt->reset();  // ends the listing's read before the writes
    seal_again(*db, sql::kResealAccount, stale, "remembered accounts");
  }
  return accounts;
}

}  // namespace orvane::remembered_accounts
