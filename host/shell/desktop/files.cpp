/*
 * Replaces a file's contents by writing a temporary file beside it and renaming that over the
 * target, so a reader opening the target finds either the old contents or the new, not a partial
 * write.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "shell/desktop/internal.hpp"

namespace orvane::shell::desktop {

Status write_replacing(const std::filesystem::path& target, std::string_view bytes) {
  std::random_device random;
  std::filesystem::path temp = target;
  temp += ".tmp-" + std::to_string(random());
  // O_EXCL refuses a name that already exists, so another file is never overwritten.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return make_error(std::strerror(errno));
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first because close and unlink may change errno.
      std::string error = std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return make_error(error);
    }
    // A write may be partial: if 4 of 10 bytes go out, the loop continues with the remaining 6.
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    std::string error = std::strerror(errno);
    ::unlink(temp.c_str());
    return make_error(error);
  }
  return Status::success();
}

}  // namespace orvane::shell::desktop
