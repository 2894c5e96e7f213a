/*
 * Decides which files under the app cache directory may be read on request, and reads them up to a
 * size limit. The path is first checked as text, then both it and the directory are resolved
 * through their links and the same rules are applied to the result. The file is opened by its
 * resolved name, and the descriptor is compared with that name before any byte is read. The web
 * view's own cache folder and the local stores are refused throughout.
 */
#include "emoji_cache/fs_scope.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>

namespace orvane::emoji_cache {
namespace fs = std::filesystem;

namespace {

std::string refused(std::string_view path) { return "forbidden path: " + std::string(path); }

// Compares whole segments, so "/a/../b" is caught while "/a/..b" is not.
bool has_dot_segment(std::string_view path) {
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string_view::npos) next = path.size();
    const std::string_view segment = path.substr(pos, next - pos);
    if (segment == "." || segment == "..") return true;
    pos = next + 1;
  }
  return false;
}

// The character after the base must be a slash, so "/cache" covers "/cache/x" but not "/cachex",
// where index 6 holds "x". The base itself counts as under.
bool under(std::string_view base, std::string_view path) {
  while (base.size() > 1 && base.back() == '/') base.remove_suffix(1);
  if (path == base) return true;
  if (base == "/") return path.size() > 1 && path.front() == '/';
  return path.size() > base.size() && path.substr(0, base.size()) == base && path[base.size()] == '/';
}

// The local stores keep account passwords and the session; even if one ever lay under the cache
// directory (a data directory fallback), page script must not read it.
bool is_store_file(std::string_view name) {
  for (std::string_view store : {"remembered_accounts.sqlite3", "app_storage.sqlite3"}) {
    // Matching the start of the name also covers SQLite's side files, such as
    // "app_storage.sqlite3-wal".
    if (name.substr(0, store.size()) == store) return true;
  }
  return false;
}

// Given a null buffer, `realpath` allocates the result with `malloc`, hence `free` as the deleter.
// A resolved path starts with a slash, so an empty string can stand for failure, with the cause in
// `err`.
std::string real_path(const fs::path& path, int& err) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) {
    err = errno;
    return {};
  }
  return resolved.get();
}

// Inside the web view's own cache folder of `base` (a directory, as written or resolved).
bool in_web_view_cache(std::string_view base, std::string_view path) {
  std::string dir(base);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir != "/") dir += '/';
  dir += kWebViewCacheDirName;
  return under(dir, path);
}

std::string too_large(std::size_t max_bytes) {
  return "failed to read file: file too large (more than " + std::to_string(max_bytes) + " bytes)";
}

}  // namespace

// Works on the text alone and never touches the disk, so links are not seen here;
// `read_app_cache_file` resolves them afterwards.
bool in_app_cache_scope(const fs::path& app_cache_dir, std::string_view path) {
  if (path.empty() || path.front() != '/' || app_cache_dir.empty()) return false;
  // A NUL would end the path early once it is passed as a C string, and the file opened would not
  // be the one checked.
  if (has_dot_segment(path) || path.find('\0') != std::string_view::npos) return false;
  return under(app_cache_dir.native(), path) && !in_web_view_cache(app_cache_dir.native(), path);
}

Result<std::string> read_app_cache_file(const fs::path& app_cache_dir, std::string_view path, std::size_t max_bytes) {
  if (!in_app_cache_scope(app_cache_dir, path)) return make_error(refused(path));
  const fs::path requested(path);
  if (is_store_file(requested.filename().native())) return make_error(refused(path));

  int err = 0;
  // The directory is resolved too; if it is itself reached through a link, no resolved file path
  // would start with its unresolved form.
  const std::string base = real_path(app_cache_dir, err);
  if (base.empty()) return make_error(refused(path));
  const std::string resolved = real_path(requested, err);
  if (resolved.empty()) return make_error("failed to read file: " + std::string(std::strerror(err)));
  // A link inside the cache may lead out of it or to a store file, so each rule is applied again
  // to the resolved path.
  if (!under(base, resolved) || in_web_view_cache(base, resolved) || is_store_file(fs::path(resolved).filename().native())) {
    return make_error(refused(path));
  }

  // `O_NOFOLLOW` makes the open fail if the last component has become a link since it was
  // resolved.
  const int fd = ::open(resolved.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return make_error("failed to read file: " + std::string(std::strerror(errno)));
  std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* p) {
    ::close(*p);
    delete p;
  });
  // The descriptor names the file actually opened; it must still be the resolved one.
  char linked[PATH_MAX];
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  // `readlink` adds no terminator, so the comparison uses the returned length.
  const ssize_t n = ::readlink(proc.c_str(), linked, sizeof linked - 1);
  if (n > 0 && std::string_view(linked, static_cast<std::size_t>(n)) != resolved) return make_error(refused(path));

  struct stat st {};
  if (::fstat(fd, &st) != 0) return make_error("failed to read file: " + std::string(std::strerror(errno)));
  if (!S_ISREG(st.st_mode)) return make_error("failed to read file: not a regular file");
  // Checked before memory is reserved; a file of exactly `max_bytes` is accepted.
  if (static_cast<std::uint64_t>(st.st_size) > max_bytes) return make_error(too_large(max_bytes));
  std::string out;
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0) {
      if (errno == EINTR) continue;
      return make_error("failed to read file: " + std::string(std::strerror(errno)));
    }
    if (got == 0) break;
    out.append(buf, static_cast<std::size_t>(got));
    // The file may grow while it is read.
    if (out.size() > max_bytes) return make_error(too_large(max_bytes));
  }
  return out;
}

}  // namespace orvane::emoji_cache
