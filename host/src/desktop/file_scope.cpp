/*
 * Decides which files a window may read, write or test, and carries out those operations. A path
 * passes either through a grant, matched by its exact text, or by lying inside the app cache.
 * Cache paths are checked as written, and writes and existence tests check them again after links
 * are resolved. The grants live in one map under a mutex, which is held only for the lookup or
 * change and not during file access.
 */
#include "desktop/file_scope.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "emoji_cache/files.hpp"
#include "emoji_cache/fs_scope.hpp"

namespace orvane::desktop {

namespace fs = std::filesystem;

namespace {

std::string forbidden(std::string_view path) { return "forbidden path: " + std::string(path); }

std::string too_large() {
  return "failed to read file: file too large (more than " + std::to_string(kMaxPageFileBytes) + " bytes)";
}

// The stores keep passwords and the session; they are never the page's to read or replace.
bool is_store_file(std::string_view name) {
  // Matching by prefix also covers the files SQLite keeps beside a database, such as
  // "app_storage.sqlite3-wal".
  for (std::string_view store : {"remembered_accounts.sqlite3", "app_storage.sqlite3"}) {
    if (name.starts_with(store)) return true;
  }
  return false;
}

std::string real_path(const fs::path& path) {
  // Given a null buffer, realpath allocates the result with malloc, so it must be released with
  // free. An empty string stands for failure, including a path that does not exist.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

Result<std::string> read_regular_file(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return make_error("failed to read file: " + std::string(std::strerror(errno)));
  std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* p) {
    ::close(*p);
    delete p;
  });
  struct stat st {};
  // Asked of the open descriptor, not the path, so the type and size belong to the very file that
  // is read even if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0) return make_error("failed to read file: " + std::string(std::strerror(errno)));
  if (!S_ISREG(st.st_mode)) return make_error("failed to read file: not a regular file");
  if (static_cast<std::uint64_t>(st.st_size) > kMaxPageFileBytes) return make_error(too_large());
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0) {
      if (errno == EINTR) continue;
      return make_error("failed to read file: " + std::string(std::strerror(errno)));
    }
    if (got == 0) break;
    out.append(buf, static_cast<std::size_t>(got));
    // Checked again because the file may grow after fstat; at most one buffer beyond the limit is
    // held before the read is refused.
    if (out.size() > kMaxPageFileBytes) return make_error(too_large());
  }
  return out;
}

}  // namespace

bool is_plain_absolute_path(std::string_view path) {
  if (path.size() < 2 || path.front() != '/' || path.back() == '/') return false;
  if (path.find('\0') != std::string_view::npos) return false;
  // For "/a/b" the segments are "a" (pos 1) and "b" (pos 3), then pos becomes 5 and the loop ends.
  // For "/a//b" the segment at pos 3 is empty, so the path is refused.
  for (std::size_t pos = 1; pos <= path.size();) {
    std::size_t next = path.find('/', pos);
    if (next == std::string_view::npos) next = path.size();
    std::string_view segment = path.substr(pos, next - pos);
    if (segment.empty() || segment == "." || segment == "..") return false;
    pos = next + 1;
  }
  return true;
}

// The limit is at least 1; with 0, each new grant would be dropped as soon as it was added.
FileScope::FileScope(fs::path app_cache_dir, std::size_t max_grants_per_window)
    : m_cache(std::move(app_cache_dir)), m_max_grants(std::max<std::size_t>(1, max_grants_per_window)) {}

void FileScope::grant(std::string_view window, std::string_view path) {
  if (window.empty() || !is_plain_absolute_path(path)) return;
  std::lock_guard lock(m_mutex);
  auto& [order, set] = m_grants[std::string(window)];
  // A repeated grant keeps its place in the order, so it does not become newer and no path is
  // listed twice.
  if (set.contains(std::string(path))) return;
  order.emplace_back(path);
  set.emplace(path);
  // With the default of 64, the 65th path pushes out the first. Both containers must lose it
  // together, as they always hold the same paths.
  if (order.size() > m_max_grants) {
    set.erase(order.front());
    order.erase(order.begin());
  }
}

bool FileScope::granted(std::string_view window, std::string_view path) const {
  if (!is_plain_absolute_path(path)) return false;
  std::lock_guard lock(m_mutex);
  auto it = m_grants.find(window);
  return it != m_grants.end() && it->second.second.contains(std::string(path));
}

void FileScope::revoke(std::string_view window, std::string_view path) {
  std::lock_guard lock(m_mutex);
  auto it = m_grants.find(window);
  if (it == m_grants.end()) return;
  auto& [order, set] = it->second;
  // The grant may already be gone, pushed out or forgotten with its window. Past this test the
  // path is surely in the order list too, so the find below cannot return end().
  if (set.erase(std::string(path)) == 0) return;
  order.erase(std::find(order.begin(), order.end(), path));
}

void FileScope::forget(std::string_view window) {
  std::lock_guard lock(m_mutex);
  if (auto it = m_grants.find(window); it != m_grants.end()) m_grants.erase(it);
}

bool FileScope::allows(std::string_view window, std::string_view path) const {
  return emoji_cache::in_app_cache_scope(m_cache, path) || granted(window, path);
}

Result<std::string> FileScope::read(std::string_view window, std::string_view path) const {
  // A grant is tried first, so a picked file is readable wherever it lies; any other path is left
  // to the cache's rules.
  if (granted(window, path)) return read_regular_file(fs::path(path));
  // The cache read checks the scope again once links are resolved.
  return emoji_cache::read_app_cache_file(m_cache, path, kMaxPageFileBytes);
}

Status FileScope::write(std::string_view window, std::string_view path, std::string_view bytes) const {
  fs::path target(path);
  if (!granted(window, path)) {
    if (!emoji_cache::in_app_cache_scope(m_cache, path) || is_store_file(target.filename().native())) {
      return make_error(forbidden(path));
    }
    // The directory the file lands in must still be inside the cache once its links are resolved.
    std::string base = real_path(m_cache);
    // The folder is resolved, not the file, because the file may not exist yet. A missing folder
    // gives an empty string and is refused.
    std::string parent = real_path(target.parent_path());
    if (base.empty() || parent.empty() || !emoji_cache::in_app_cache_scope(base, parent) ||
        target.native() == m_cache.native()) {
      return make_error(forbidden(path));
    }
    // Writing through the resolved folder uses the location that was just checked, not the links
    // in the path as given.
    target = fs::path(parent) / target.filename();
  }
  auto written = emoji_cache::write_file_replacing(target, bytes);
  if (!written) return make_error("failed to write file: " + written.error());
  return Status::success();
}

Result<bool> FileScope::exists(std::string_view window, std::string_view path) const {
  if (granted(window, path)) {
    std::error_code ec;
    // The error code overload answers false when the file cannot be examined, where the other
    // would throw.
    return fs::exists(fs::path(path), ec);
  }
  if (!emoji_cache::in_app_cache_scope(m_cache, path)) return make_error(forbidden(path));
  std::string resolved = real_path(fs::path(path));
  // A cache path that does not resolve, such as a missing file or a dangling link, is answered as
  // absent. One that resolves outside the cache is an error, so the answer does not tell whether
  // that outside file exists.
  if (resolved.empty()) return false;
  std::string base = real_path(m_cache);
  if (base.empty() || !emoji_cache::in_app_cache_scope(base, resolved)) return make_error(forbidden(path));
  return true;
}

}  // namespace orvane::desktop
