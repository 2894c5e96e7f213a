#pragma once
// Saving a remote file where the user chose, without holding it in memory.
//
// The page asks the save dialog for a place, then hands the URL and the answered path to the host.
// The host fetches the URL with the guarded fetch (http and https only, public addresses only), puts
// each piece of the body straight into an unnamed file beside the target, and gives the file its name
// only once the whole body has arrived, so a failed or cut transfer leaves the earlier file (or no
// file) in place. Progress goes to the caller as it arrives.
//
// Error texts begin with a fixed word the page reads:
//   "download failed (<status>)"          the server answered outside 200-299
//   "incomplete download: <detail>"       the body ended before its announced length
//   "write failed: <reason>"              the file could not be created, written or named
//   "download failed: <reason>"           anything else of the transfer (address refused, time-out, too
//                                         large, over its time budget, cancelled, ...)
//
// A transfer is bounded: never more bytes than the server announced, nor than `max_bytes` when it
// announced none (or more); never longer than `time_budget` in all; and it stops as soon as
// `cancelled` answers true (checked with every piece, so within `stall_timeout` at the latest).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/result.hpp"

namespace orvane::desktop {

// A generous ceiling for a file whose server announces no length (chat files are far smaller).
inline constexpr std::uint64_t kMaxStreamedDownloadBytes = std::uint64_t{4} * 1024 * 1024 * 1024;

struct StreamedDownload {
  std::string url;
  std::filesystem::path target;  // absolute; its folder must exist
  // Bytes written so far and the length the server announced (0 when it announced none). Called on
  // the transferring thread after every piece; the caller thins the calls out if it must.
  std::function<void(std::uint64_t written, std::uint64_t announced)> on_progress;
  std::chrono::milliseconds response_timeout{15000};
  // The longest wait for the next piece of the body.
  std::chrono::milliseconds stall_timeout{30000};
  // The whole transfer, head to last byte.
  std::chrono::milliseconds time_budget{std::chrono::hours(2)};
  // The most bytes a file may have; a larger announced length is refused before any byte is written.
  std::uint64_t max_bytes = kMaxStreamedDownloadBytes;
  // Asked with every piece; true stops the transfer.
  std::function<bool()> cancelled;
  // Narrows the build's permission to fetch from loopback (tests clear it to check the refusal).
  bool allow_loopback = true;
};

// Fetches `download.url` into `download.target`; answers the number of bytes written. Blocks the
// calling thread for the whole transfer.
Result<std::uint64_t> stream_url_to_file(const StreamedDownload& download);

}  // namespace orvane::desktop
