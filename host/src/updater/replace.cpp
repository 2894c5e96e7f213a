#include "updater/replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace orvane::updater {
namespace {

Error system_error(const std::string& what) { return make_error(what + ": " + std::strerror(errno)); }

}  // namespace

Status replace_file_atomically(const std::filesystem::path& installed, std::string_view contents) {
  // Through a link the real file is replaced, not the link.
  std::error_code ec;
  std::filesystem::path target = std::filesystem::canonical(installed, ec);
  if (ec) return make_error("cannot read the installed program " + installed.string() + ": " + ec.message());
  struct stat old_stat {};
  if (::stat(target.c_str(), &old_stat) != 0) return system_error("cannot read the installed program " + target.string());

  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::string pattern = (dir / ("." + target.filename().string() + ".update-XXXXXX")).string();
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return system_error("cannot create the update file beside " + target.string());
  std::string temp_path(temp.data());

  auto fail = [&](const std::string& what) -> Status {
    Error e = system_error(what);
    if (fd >= 0) ::close(fd);
    ::unlink(temp_path.c_str());
    return e;
  };

  const char* p = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write the update file");
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Keep owner and mode; the owner change only works for a privileged process and is not needed
  // when the user owns the program.
  if (::fchown(fd, old_stat.st_uid, old_stat.st_gid) != 0 && errno != EPERM) return fail("cannot set the update file's owner");
  if (::fchmod(fd, old_stat.st_mode & 07777) != 0) return fail("cannot set the update file's permissions");
  if (::fsync(fd) != 0) return fail("cannot flush the update file");
  if (::close(fd) != 0) {
    fd = -1;
    return fail("cannot close the update file");
  }
  fd = -1;
  if (::rename(temp_path.c_str(), target.c_str()) != 0) return fail("cannot replace the installed program");

  // Make the rename itself durable.
  int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return {};
}

}  // namespace orvane::updater
