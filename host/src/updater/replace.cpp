/*
 * Carries an update from its first byte to the swap. create_beside records the old file's stat and
 * opens a temporary file next to it, append fills that file, contents maps it for reading, and
 * commit passes on owner and mode, flushes and renames. One object owns the descriptor, the
 * mapping and the temporary name. The destructor and a failed commit both clean up through
 * discard, which releases whatever is still held.
 */
#include "updater/replace.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace orvane::updater {
namespace {

// Reads errno, so it has to run before any cleanup call that could overwrite it.
Error system_error(const std::string& what) { return make_error(what + ": " + std::strerror(errno)); }

}  // namespace

Result<UpdateFile> UpdateFile::create_beside(const std::filesystem::path& installed) {
  // Through a link the real file is replaced, not the link.
  std::error_code ec;
  std::filesystem::path target = std::filesystem::canonical(installed, ec);
  if (ec) return make_error("cannot read the installed program " + installed.string() + ": " + ec.message());
  struct stat old_stat {};
  if (::stat(target.c_str(), &old_stat) != 0) return system_error("cannot read the installed program " + target.string());

  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  // The same directory keeps both names on one filesystem, which rename needs. For /opt/app/tool
  // the pattern is /opt/app/.tool.update-XXXXXX.
  std::string pattern = (dir / ("." + target.filename().string() + ".update-XXXXXX")).string();
  // mkostemp writes the chosen name over the six X, so it needs a writable, NUL-terminated copy.
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return system_error("cannot create the update file beside " + target.string());
  return UpdateFile(std::move(target), std::filesystem::path(temp.data()), fd, old_stat);
}

UpdateFile::UpdateFile(std::filesystem::path target, std::filesystem::path temp, int fd, struct stat old_stat)
    : m_target(std::move(target)), m_temp(std::move(temp)), m_fd(fd), m_old_stat(old_stat) {}

UpdateFile::UpdateFile(UpdateFile&& other) noexcept
    : m_target(std::move(other.m_target)),
      m_temp(std::move(other.m_temp)),
      m_fd(other.m_fd),
      m_old_stat(other.m_old_stat),
      m_size(other.m_size),
      m_map(other.m_map),
      m_map_size(other.m_map_size),
      m_committed(other.m_committed) {
  other.m_fd = -1;
  other.m_map = nullptr;
  other.m_committed = true;  // nothing left for the moved-from object to remove
}

UpdateFile::~UpdateFile() { discard(); }

// Marks each resource as released, so a second call, such as the destructor's after a failed
// commit, does nothing.
void UpdateFile::discard() {
  if (m_map) ::munmap(m_map, m_map_size);
  m_map = nullptr;
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_committed) ::unlink(m_temp.c_str());
  m_committed = true;
}

Status UpdateFile::append(std::string_view bytes) {
  if (m_fd < 0) return make_error("the update file is closed");
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // write may take only part: if it takes 6 of 10 bytes, p moves on by 6 and 4 are left for the
    // next round.
    ssize_t n = ::write(m_fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return system_error("cannot write the update file");
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  m_size += bytes.size();
  return {};
}

Result<std::string_view> UpdateFile::contents() {
  if (m_map) return std::string_view(static_cast<const char*>(m_map), m_map_size);
  if (m_fd < 0) return make_error("the update file is closed");
  // mmap refuses a length of zero, so an empty file gets an empty view instead.
  if (m_size == 0) return std::string_view();
  void* map = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, m_fd, 0);
  if (map == MAP_FAILED) return system_error("cannot read the update file back");
  m_map = map;
  m_map_size = m_size;
  return std::string_view(static_cast<const char*>(m_map), m_map_size);
}

Status UpdateFile::commit() {
  if (m_fd < 0 || m_committed) return make_error("the update file is closed");
  auto fail = [&](const std::string& what) -> Status {
    Error e = system_error(what);
    discard();
    return e;
  };
  if (m_map) {
    ::munmap(m_map, m_map_size);
    m_map = nullptr;
  }
  // Keep owner and mode; the owner change only works for a privileged process and is not needed
  // when the user owns the program.
  if (::fchown(m_fd, m_old_stat.st_uid, m_old_stat.st_gid) != 0 && errno != EPERM) {
    return fail("cannot set the update file's owner");
  }
  // Comes after fchown, because a change of owner can clear the set-user-ID and set-group-ID bits
  // that 07777 keeps.
  if (::fchmod(m_fd, m_old_stat.st_mode & 07777) != 0) return fail("cannot set the update file's permissions");
  // The data must reach the disk before the rename, or a crash could leave the installed name on
  // incomplete contents.
  if (::fsync(m_fd) != 0) return fail("cannot flush the update file");
  const int fd = m_fd;
  // Given up before close, so that discard does not close the same number again when close reports
  // an error.
  m_fd = -1;
  if (::close(fd) != 0) return fail("cannot close the update file");
  if (::rename(m_temp.c_str(), m_target.c_str()) != 0) return fail("cannot replace the installed program");
  m_committed = true;

  // Make the rename itself durable.
  std::filesystem::path dir = m_target.parent_path();
  if (dir.empty()) dir = ".";
  int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return {};
}

Status replace_file_atomically(const std::filesystem::path& installed, std::string_view contents) {
  auto file = UpdateFile::create_beside(installed);
  if (!file) return make_error(file.error());
  if (auto written = file->append(contents); !written) return written;
  return file->commit();
}

}  // namespace orvane::updater
