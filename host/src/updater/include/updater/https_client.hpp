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

struct HttpsOptions {
  std::chrono::seconds timeout{30};
  // Trusted in addition to the system store. Empty in the app; tests point it at their own CA.
  std::filesystem::path extra_ca_file;
};

// What a streamed download reports, in order: `on_started` once before the first chunk (or at the
// end when the body is empty), then `on_chunk` per received piece.
struct DownloadSink {
  // The Content-Length of the final response, nullopt when absent or not a decimal number.
  std::function<void(std::optional<std::uint64_t> content_length)> on_started;
  std::function<void(std::string_view chunk)> on_chunk;
};

class HttpsClient {
 public:
  explicit HttpsClient(HttpsOptions options);

  // The whole body of a small document (the manifest). The time-out covers the whole request.
  Result<std::string> get(const std::string& url) const;

  // Streams a large body. The time-out covers connecting and any stall, not the whole transfer,
  // so a slow line can still fetch a large program. Fails on a non-2xx status with
  // "<what> request failed with status: <code>".
  Status download(const std::string& url, const DownloadSink& sink) const;

 private:
  HttpsOptions m_options;
};

// "https" when `url` parses and carries that scheme (case-insensitively); the parser's message
// otherwise. Used for every address the updater is handed.
Result<std::string> url_scheme(const std::string& url);

}  // namespace orvane::updater
