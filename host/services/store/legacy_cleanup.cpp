#include "store/legacy_cleanup.hpp"

#include <unistd.h>

namespace orvane {

void cleanup_legacy_conversation_cache(const std::filesystem::path& data_dir,
                                       const std::optional<remembered_accounts::InstanceProfile>& profile) {
  if (profile && profile->id != "default") return;
  if (data_dir.empty()) return;
  // unlink(2) refuses directories, unlike std::filesystem::remove, which would take an empty one.
  for (const char* name : {"conversation_cache.sqlite3", "conversation_cache.sqlite3-shm",
                           "conversation_cache.sqlite3-wal"}) {
    (void)::unlink((data_dir / name).c_str());
  }
}

}  // namespace orvane
