#pragma once
// Atomic replacement of the installed program: the new bytes go to a temporary file in the same
// directory, are flushed to disk with the old file's permission bits, and are renamed over it, so
// the installed program is at every moment either wholly old or wholly new.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace orvane::updater {

// The new program while it arrives: a private temporary file beside the installed one. The
// download is written to it piece by piece (never held in memory as a whole); `commit` puts it in
// the installed program's place. Dropped without a commit, the file is removed.
class UpdateFile {
 public:
  static Result<UpdateFile> create_beside(const std::filesystem::path& installed);
  UpdateFile(UpdateFile&& other) noexcept;
  UpdateFile& operator=(UpdateFile&&) = delete;
  UpdateFile(const UpdateFile&) = delete;
  UpdateFile& operator=(const UpdateFile&) = delete;
  ~UpdateFile();

  Status append(std::string_view bytes);
  std::uint64_t size() const { return m_size; }

  // The whole file, mapped read-only, for the signature check. Lives as long as this object.
  Result<std::string_view> contents();

  // Takes the installed program's owner and mode, flushes, and renames over it.
  Status commit();

 private:
  UpdateFile(std::filesystem::path target, std::filesystem::path temp, int fd, struct stat old_stat);
  void discard();

  std::filesystem::path m_target;  // the real file behind the installed path
  std::filesystem::path m_temp;
  int m_fd = -1;
  struct stat m_old_stat {};
  std::uint64_t m_size = 0;
  void* m_map = nullptr;
  std::size_t m_map_size = 0;
  bool m_committed = false;
};

Status replace_file_atomically(const std::filesystem::path& target, std::string_view contents);

}  // namespace orvane::updater
