#pragma once
// The store's commands in the host's command table:
//   set_auth_storage_value {key, value}        in place   -> null
//   remove_auth_storage_key {key}              in place   -> null
//   list_auth_storage_entries                  task       -> [StorageKvEntry]
//   list_remembered_accounts                   task       -> [RememberedAccount]
//   upsert_remembered_account {record}         in place   -> null
//   delete_remembered_account {account}        in place   -> null

#include <string>

#include "core/command.hpp"
#include "core/result.hpp"
#include "store/records.hpp"
#include "store/store.hpp"

namespace orvane {

// `store` must outlive the table.
void register_store(CommandTable& table, remembered_accounts::Store& store);

namespace remembered_accounts {

// Reads the `record` argument: an object with `account`, `password` (strings, required) and `uid`,
// `avatar`, `name` (string, null or absent), other members ignored; or an array of exactly these
// five values in that order. The error is the reader's reason (for example "missing field
// `account`"), which the command wraps in the invalid-args text.
Result<RememberedAccountInput> read_remembered_account_input(const Json& value);

Json to_json(const StorageKvEntry& entry);
Json to_json(const RememberedAccount& account);

}  // namespace remembered_accounts

}  // namespace orvane
