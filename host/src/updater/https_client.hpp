#pragma once
// The updater's HTTPS client (libcurl): HTTPS only, redirects included; the system trust store,
// plus one extra CA file that only test builds pass in.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/result.hpp"

namespace orvane::updater {

inline constexpr std::size_t kManifestLimitBytes = 1 << 20;

struct HttpsOptions {
  // Connecting, a whole manifest request, and the longest stall of a download.
  std::chrono::seconds timeout{30};
  // A whole download. A program of some tens of MiB needs minutes on a slow line (50 MiB take
  // about 14 minutes at 0.5 Mbit/s); half an hour lets such a line finish and still ends a
  // transfer that trickles on without end.
  std::chrono::milliseconds download_budget{std::chrono::minutes(30)};
  // Trusted in addition to the system store. Empty in the app; tests point it at their own CA.
  std::filesystem::path extra_ca_file;
};

// What a streamed download reports, in order: `on_started` once before the first chunk (or at the
// end when the body is empty), then `on_chunk` per received piece. A chunk the sink cannot take
// ends the download with the sink's error.
struct DownloadSink {
  // The Content-Length of the final response, nullopt when absent or not a decimal number.
  std::function<void(std::optional<std::uint64_t> content_length)> on_started;
  std::function<Status(std::string_view chunk)> on_chunk;
};

class HttpsClient {
 public:
  explicit HttpsClient(HttpsOptions options);

  // The whole body of the manifest, refused beyond 1 MiB. The time-out covers the whole request.
  Result<std::string> get(const std::string& url) const;

  // Streams a body of at most `max_bytes` to the sink: a response that announces more, or sends
  // more, is refused as soon as that shows. The time-out covers connecting and any stall; the
  // download budget covers the whole transfer. Fails on a non-2xx status with
  // "Download request failed with status: <code>".
  Status download(const std::string& url, std::uint64_t max_bytes, const DownloadSink& sink) const;

 private:
  HttpsOptions m_options;
};

// "https" when `url` parses and carries that scheme (case-insensitively); the parser's message
// otherwise. Used for every address the updater is handed.
Result<std::string> url_scheme(const std::string& url);

}  // namespace orvane::updater
