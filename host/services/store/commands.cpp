/*
 * Connects the command table to the account store and translates between JSON and the store's
 * records. Arguments are passed on to one store method per command; a store error becomes the
 * command's error, and success becomes null or a JSON array. Only the upsert takes its argument as
 * raw JSON, which is checked and turned into a record here before the store sees it.
 */
#include "store/commands.hpp"

#include <array>

#include "core/command_list.hpp"

namespace orvane {

namespace remembered_accounts {

namespace {

// The order carries meaning: the first two names are the required ones, the last three line up
// with the optional members of the record, and the array form of a record uses the same positions.
constexpr std::array<const char*, 5> kFields = {"account", "password", "uid", "avatar", "name"};

// A JSON null is rejected here like any other non-string, but an empty string passes; a blank
// account is left for the store to refuse.
Result<std::string> read_required(const Json& value, const char* field) {
  if (!value.is_string()) {
    return make_error(invalid_type(value, std::string("a string for field `") + field + "`"));
  }
  return value.get<std::string>();
}

// An absent member (null pointer) and a JSON null both give an empty optional. An empty string
// stays a present value, so the two remain distinct in the record.
Result<std::optional<std::string>> read_optional(const Json* value, const char* field) {
  if (!value || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) {
    return make_error(invalid_type(*value, std::string("a string for field `") + field + "`"));
  }
  return std::optional<std::string>(value->get<std::string>());
}

}  // namespace

// Both accepted shapes are first reduced to five pointers into `value`, in kFields order, so the
// type checks and copies afterwards are written once. Presence or length is therefore judged
// before any type: an object with a numeric `account` and no `password` fails with the missing
// field.
Result<RememberedAccountInput> read_remembered_account_input(const Json& value) {
  std::array<const Json*, 5> members{};
  if (value.is_object()) {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      auto it = value.find(kFields[i]);
      members[i] = it == value.end() ? nullptr : &*it;
    }
    // `account` is looked at before `password`, so a record missing both names `account`.
    for (std::size_t i = 0; i < 2; ++i) {
      if (!members[i]) return make_error(std::string("missing field `") + kFields[i] + "`");
    }
  } else if (value.is_array()) {
    // An array cannot leave out trailing optionals: four elements fail with "invalid length 4",
    // and an unset one has to be sent as null.
    if (value.size() != kFields.size()) {
      return make_error("invalid length " + std::to_string(value.size()) +
                        ", expected struct RememberedAccountInput with 5 elements");
    }
    for (std::size_t i = 0; i < kFields.size(); ++i) members[i] = &value[i];
  } else {
    return make_error(invalid_type(value, "struct RememberedAccountInput"));
  }

  RememberedAccountInput record;
  auto account = read_required(*members[0], kFields[0]);
  if (!account) return make_error(account.error());
  auto password = read_required(*members[1], kFields[1]);
  if (!password) return make_error(password.error());
  record.account = std::move(*account);
  record.password = std::move(*password);
  // Entry i takes member i + 2, past the two required fields: `avatar` is entry 1 here and index 3
  // in kFields. A change to either list must keep this offset.
  std::array<std::optional<std::string>*, 3> optionals = {&record.uid, &record.avatar, &record.name};
  for (std::size_t i = 0; i < optionals.size(); ++i) {
    auto read = read_optional(members[i + 2], kFields[i + 2]);
    if (!read) return make_error(read.error());
    *optionals[i] = std::move(*read);
  }
  return record;
}

Json to_json(const StorageKvEntry& entry) { return Json{{"key", entry.key}, {"value", entry.value}}; }

// Unset optionals are written as null rather than left out, so every account object has the same
// six members.
Json to_json(const RememberedAccount& account) {
  auto optional = [](const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); };
  return Json{{"account", account.account},
              {"password", account.password},
              {"uid", optional(account.uid)},
              {"avatar", optional(account.avatar)},
              {"name", optional(account.name)},
              {"updated_at_ms", account.updated_at_ms}};
}

}  // namespace remembered_accounts

namespace {

// Success carries no data, so it is answered with an explicit JSON null.
Answer null_or_error(const Status& status) {
  if (!status) return make_error(status.error());
  return Json(nullptr);
}

}  // namespace

void register_store(CommandTable& table, remembered_accounts::Store& store) {
  using namespace remembered_accounts;

  define_command<"set_auth_storage_value">(table, [&store](std::string key, std::string value) -> Answer {
    return null_or_error(store.set_auth_storage_value(std::move(key), std::move(value)));
  });

  define_command<"remove_auth_storage_key">(table, [&store](std::string key) -> Answer {
    return null_or_error(store.remove_auth_storage_key(std::move(key)));
  });

  define_command<"list_auth_storage_entries">(table, [&store]() -> Answer {
    auto entries = store.list_auth_storage_entries();
    if (!entries) return make_error(entries.error());
    // Starts as an array explicitly, because a default Json is null and an empty store would
    // otherwise answer null instead of [].
    Json list = Json::array();
    for (const auto& entry : *entries) list.push_back(to_json(entry));
    return list;
  });

  define_command<"list_remembered_accounts">(table, [&store]() -> Answer {
    auto accounts = store.list_remembered_accounts();
    if (!accounts) return make_error(accounts.error());
    Json list = Json::array();
    for (const auto& account : *accounts) list.push_back(to_json(account));
    return list;
  });

  define_command<"upsert_remembered_account">(table, [&store](const Json& raw) -> Answer {
    auto record = read_remembered_account_input(raw);
    // The next line dereferences `record`, so this relies on reject_argument not returning. It
    // also keeps a malformed argument apart from a store failure, which is returned as an ordinary
    // error.
    if (!record) reject_argument("record", record.error());
    return null_or_error(store.upsert_remembered_account(std::move(*record)));
  });

  // The name goes to the store untrimmed; a blank one is answered with null, because the store
  // counts it as done.
  define_command<"delete_remembered_account">(table, [&store](std::string account) -> Answer {
    return null_or_error(store.delete_remembered_account(std::move(account)));
  });
}

}  // namespace orvane
