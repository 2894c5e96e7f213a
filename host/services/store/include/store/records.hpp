#pragma once
// The records that cross the command bridge for the key-value store and the remembered accounts.

#include <cstdint>
#include <optional>
#include <string>

namespace orvane::remembered_accounts {

struct StorageKvEntry {
  std::string key;
  std::string value;
  bool operator==(const StorageKvEntry&) const = default;
};

struct RememberedAccountInput {
  std::string account;
  std::string password;
  std::optional<std::string> uid;
  std::optional<std::string> avatar;
  std::optional<std::string> name;
};

struct RememberedAccount {
  std::string account;
  std::string password;
  std::optional<std::string> uid;
  std::optional<std::string> avatar;
  std::optional<std::string> name;
  std::int64_t updated_at_ms = 0;
  bool operator==(const RememberedAccount&) const = default;
};

}  // namespace orvane::remembered_accounts
