#pragma once
// Start-up removal of the legacy conversation cache (`conversation_cache.sqlite3` and its "-shm" and
// "-wal" files) from the app data directory. Nothing else opens that database any more.

#include <filesystem>
#include <optional>

#include "store/store.hpp"

namespace orvane {

// Only the default instance (or a process without an instance profile) removes the files; other
// instances leave them alone. Each removal unlinks one file, never a directory, and its failure is
// dropped; the function reports nothing and never fails. An empty `data_dir` does nothing.
void cleanup_legacy_conversation_cache(const std::filesystem::path& data_dir,
                                       const std::optional<remembered_accounts::InstanceProfile>& profile);

}  // namespace orvane
