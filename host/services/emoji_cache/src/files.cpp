/*
 * Writes and reads whole files for the cache. A write goes to a temporary file in the target's own
 * directory, is synced, and is then renamed over the target, so a reader sees the old content or
 * the new and never a part. An unnamed file is tried first, with a named one as the fallback.
 * System failures come back as the text of `errno`.
 */
#include "emoji_cache/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace orvane::emoji_cache {
namespace fs = std::filesystem;

namespace {

std::string errno_text(int err) { return std::strerror(err); }

// Owns one descriptor; a negative value means none. Copying is deleted because two owners would
// close the same number twice.
class Fd {
 public:
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }
  int release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }

 private:
  int m_fd;
};

// One `write` may take only part of the data: if 4 of 10 bytes are accepted, the loop goes on with
// the other 6. `err` is set only on failure, so callers can tell a failed write from a failed
// `fsync`.
bool write_all(int fd, std::string_view bytes, int& err) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Temporary names start with a dot and never with a sanitised asset name, so no lookup, preview
// search or removal of the cache ever takes one for an asset's file.
std::string temp_name() {
  thread_local std::mt19937_64 rng{std::random_device{}()};
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".tmp-";
  // `sizeof` counts the terminating NUL, so 37 - 1 leaves the 36 real characters.
  for (int i = 0; i < 12; ++i) name += kChars[rng() % (sizeof(kChars) - 1)];
  return name;
}

}  // namespace

Result<void> write_file_replacing(const fs::path& target, std::string_view bytes) {
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  int err = 0;

  // An unnamed file first: if the process dies while writing, nothing is left behind at all.
  Fd anon(::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (anon.get() >= 0) {
    if (!write_all(anon.get(), bytes, err) || ::fsync(anon.get()) != 0) {
      return make_error(errno_text(err != 0 ? err : errno));
    }
    const std::string proc = "/proc/self/fd/" + std::to_string(anon.get());
    for (int attempt = 0; attempt < 8; ++attempt) {
      const fs::path temp = dir / temp_name();
      // `linkat` cannot replace an existing name, hence a temporary link and then a rename. The
      // flag makes it link the open file behind the /proc entry and not the entry itself.
      if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        if (::rename(temp.c_str(), target.c_str()) != 0) {
          err = errno;
          ::unlink(temp.c_str());
          return make_error(errno_text(err));
        }
        return {};
      }
      if (errno != EEXIST) break;  // no /proc or no link support: fall back to a named file
    }
  }

  for (int attempt = 0; attempt < 8; ++attempt) {
    const fs::path temp = dir / temp_name();
    Fd fd(::open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
      if (errno == EEXIST) continue;
      return make_error(errno_text(errno));
    }
    if (!write_all(fd.get(), bytes, err) || ::fsync(fd.get()) != 0) {
      const int e = err != 0 ? err : errno;
      ::unlink(temp.c_str());
      return make_error(errno_text(e));
    }
    // Closed by hand because `close` can report a late write error, which the destructor would
    // ignore. `release` keeps the destructor from closing the number again.
    if (::close(fd.release()) != 0) {
      const int e = errno;
      ::unlink(temp.c_str());
      return make_error(errno_text(e));
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
      const int e = errno;
      ::unlink(temp.c_str());
      return make_error(errno_text(e));
    }
    return {};
  }
  return make_error("could not create a temporary file");
}

Result<std::string> read_whole_file(const fs::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return make_error(errno_text(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return make_error(errno_text(errno));
  if (S_ISDIR(st.st_mode)) return make_error(errno_text(EISDIR));
  std::string out;
  // The size is only a hint for the buffer; the loop reads until the end of the file, whatever its
  // length by then.
  if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(errno_text(errno));
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace orvane::emoji_cache
