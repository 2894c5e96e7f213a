/*
 * Streams a URL into a temporary file beside the target and renames it into place only when the
 * transfer has passed its last check. The fetch calls back with the head, which sets the announced
 * length, and then with each piece of the body, which is checked against the size, time and cancel
 * limits before it is written. Those callbacks share local state with the code after the fetch,
 * which turns it into one error text or commits the file. An early return leaves the cleanup to
 * the temporary file's destructor.
 */
#include "desktop/file_download.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <random>
#include <string_view>

#include "net/fetch.hpp"

namespace orvane::desktop {

namespace fs = std::filesystem;

namespace {

std::string errno_text(int err) { return std::strerror(err); }

// The file being written: unnamed while the body arrives where the system allows it, else under a
// hidden temporary name beside the target. It never carries the target's name before it is whole.
class PartFile {
 public:
  // An unnamed file vanishes when its descriptor closes; a named one has to be unlinked. After a
  // successful commit m_named is empty, so the finished file is left alone.
  ~PartFile() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_named.empty()) ::unlink(m_named.c_str());
  }

  Status open(const fs::path& target) {
    m_dir = target.parent_path();
    m_target = target;
    m_fd = ::open(m_dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (m_fd >= 0) return Status::success();
    int err = errno;
    // These three errors mean that the kernel or the file system cannot make an unnamed file, so a
    // named one is tried. Others, such as a missing folder or no permission, would fail there too
    // and are returned at once.
    if (err != EOPNOTSUPP && err != EISDIR && err != EINVAL) return make_error(errno_text(err));
    for (int attempt = 0; attempt < 8; ++attempt) {
      fs::path temp = temp_path();
      // O_EXCL makes a name that is already taken fail with EEXIST, so a stranger's file is never
      // opened; the next attempt draws a new name.
      m_fd = ::open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
      if (m_fd >= 0) {
        m_named = temp;
        return Status::success();
      }
      if (errno != EEXIST) return make_error(errno_text(errno));
    }
    return make_error("no free temporary name");
  }

  bool write(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t done = ::write(m_fd, bytes.data(), bytes.size());
      if (done < 0) {
        if (errno == EINTR) continue;
        // Kept here because later calls may overwrite errno before the caller asks for error().
        m_error = errno;
        return false;
      }
      // The kernel may take fewer bytes than offered: if 4096 of 10000 are taken, the loop goes on
      // with the remaining 5904.
      bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
  }

  // Makes the file durable, then gives it the target's name (replacing what the user chose to replace).
  Status commit() {
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // a file with missing content.
    if (::fsync(m_fd) != 0) return make_error(errno_text(errno));
    if (m_named.empty()) {
      const std::string proc = "/proc/self/fd/" + std::to_string(m_fd);
      for (int attempt = 0; attempt < 8; ++attempt) {
        fs::path temp = temp_path();
        // linkat cannot replace an existing file, so the unnamed file first gets a temporary name
        // and the rename below does the replacing. The /proc entry is a symbolic link, hence
        // AT_SYMLINK_FOLLOW.
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
          m_named = temp;
          break;
        }
        if (errno != EEXIST) return make_error(errno_text(errno));
      }
      if (m_named.empty()) return make_error("no free temporary name");
    }
    if (::rename(m_named.c_str(), m_target.c_str()) != 0) return make_error(errno_text(errno));
    // From here the temporary name no longer exists, and the destructor has nothing to unlink.
    m_named.clear();
    return Status::success();
  }

  int error() const { return m_error; }

 private:
  fs::path temp_path() const {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    // For "report.pdf" this gives a name like ".report.pdf.123-0.part". It stays in the target's
    // folder because a rename works only within one file system.
    return m_dir / ("." + m_target.filename().string() + "." + std::to_string(random()) + "-" +
                    std::to_string(counter.fetch_add(1)) + ".part");
  }

  fs::path m_dir;
  fs::path m_target;
  fs::path m_named;  // the temporary name while one exists
  int m_fd = -1;
  int m_error = 0;
};

}  // namespace

Result<std::uint64_t> stream_url_to_file(const StreamedDownload& download) {
  PartFile part;
  // Opened before the fetch, so a folder that cannot be written to fails without a request being
  // sent.
  if (Status opened = part.open(download.target); !opened) return make_error("write failed: " + opened.error());

  std::uint64_t written = 0;
  std::uint64_t announced = 0;
  bool write_failed = false;
  const auto deadline = std::chrono::steady_clock::now() + download.time_budget;
  // Why the transfer was stopped from this side, when it was.
  std::string stopped;

  net::FetchRequest request;
  request.url = download.url;
  request.body_stall_timeout = download.stall_timeout;
  // The fetch refuses an announced length above the ceiling before the body starts.
  request.max_body_bytes = static_cast<std::size_t>(std::min<std::uint64_t>(download.max_bytes, std::numeric_limits<std::size_t>::max()));
  request.on_body_limit = net::BodyLimit::Fail;
  request.response_timeout = std::min(download.response_timeout, download.time_budget);
  request.allow_loopback = download.allow_loopback && net::loopback_allowed_by_build();
  request.on_head = [&announced](long, long long length) {
    // An unknown (negative) or zero length becomes 0, which the checks below read as "none
    // announced".
    announced = length > 0 ? static_cast<std::uint64_t>(length) : 0;
  };
  request.body_sink = [&](std::string_view chunk) {
    // With 1000 bytes announced and 900 written, a piece of 200 would make 1100 and stops the
    // transfer before any of it is written.
    const std::uint64_t limit = announced > 0 ? std::min(announced, download.max_bytes) : download.max_bytes;
    if (written + chunk.size() > limit) stopped = "too large";
    else if (std::chrono::steady_clock::now() > deadline) stopped = "took too long";
    else if (download.cancelled && download.cancelled()) stopped = "cancelled";
    if (!stopped.empty()) return false;
    if (!part.write(chunk)) {
      write_failed = true;
      return false;
    }
    written += chunk.size();
    if (download.on_progress) download.on_progress(written, announced);
    return true;
  };

  net::FetchResult result = net::fetch(request);
  // The reasons noted by the sink come before the fetch's own result, so a full disk or a cancel
  // is reported as such and not as a general transfer error.
  if (write_failed) return make_error("write failed: " + errno_text(part.error()));
  if (!stopped.empty()) return make_error("download failed: " + stopped);
  if (!result && result.error().kind == net::FetchErrorKind::TooLarge) return make_error("download failed: too large");
  if (!result) {
    if (result.error().kind == net::FetchErrorKind::Incomplete) {
      return make_error("incomplete download: " + std::to_string(written) + " of " + std::to_string(announced) +
                        " bytes");
    }
    return make_error("download failed: " + result.error().message);
  }
  // The sink does not look at the status, so the body of an error page may already be in the
  // temporary file; returning here discards it.
  if (!result->success()) return make_error("download failed (" + std::to_string(result->status) + ")");
  // The client already refuses a body cut short on a closed connection; this holds for any other way
  // a transfer can end early.
  if (announced > 0 && written != announced) {
    return make_error("incomplete download: " + std::to_string(written) + " of " + std::to_string(announced) +
                      " bytes");
  }
  if (Status committed = part.commit(); !committed) return make_error("write failed: " + committed.error());
  return written;
}

}  // namespace orvane::desktop
