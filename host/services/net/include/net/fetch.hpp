#pragma once
// Guarded HTTP GET for content that other users point us at (link previews, sticker downloads).
//
//   #include "net/fetch.hpp"            // target orvane_net
//
//   orvane::net::FetchRequest request;
//   request.url = remote_url;
//   request.max_body_bytes = 16 * 1024 * 1024;
//   request.on_body_limit = orvane::net::BodyLimit::Fail;   // or Truncate
//   orvane::net::FetchResult result = orvane::net::fetch(request);
//   if (!result) { result.error().kind, result.error().message }
//   else         { result->status, result->final_url, result->header("content-type"), result->body }
//
// What every fetch guarantees, whatever the request says:
// - http and https only, for the first URL and for every redirect (anything else fails with
//   FetchErrorKind::Protocol);
// - every connection, including each one opened for a redirect, goes to a public address: the
//   address is checked on the socket about to be connected (so DNS rebinding cannot race it) and
//   again before each request is sent on it; a refused address fails with
//   FetchErrorKind::RefusedAddress. Loopback passes only in builds made with
//   ORVANE_ALLOW_LOOPBACK_FETCH and only when `allow_loopback` is left set;
// - no proxy from the environment (a proxy would connect on our behalf, past the address check);
// - the body never grows past `max_body_bytes`: the transfer is stopped there;
// - the body of a response outside 200-299 is not read (the transfer stops after its head) unless
//   `read_error_bodies` is set.
//
// A large body (a file the user saves) goes to `body_sink` piece by piece instead of into
// `FetchResponse::body`, so it is never whole in memory; `body_stall_timeout` then bounds the wait for
// each next piece rather than the whole body.
//
// fetch() blocks the calling thread for the whole transfer; call it from a blocking worker.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "net/address_policy.hpp"

namespace orvane::net {

// What to do when a body reaches `max_body_bytes`.
enum class BodyLimit {
  Truncate,  // keep the first max_body_bytes, stop the transfer, answer success with body_truncated
  Fail,      // stop the transfer and fail with FetchErrorKind::TooLarge (also when the announced
             // Content-Length is already larger)
};

struct FetchRequest {
  std::string url;
  // Sent in this order on the first request and on every redirect. A "user-agent" or "accept"
  // entry replaces the client's own; the client adds nothing but Host.
  std::vector<std::pair<std::string, std::string>> headers;
  // Bounds connecting, sending, following redirects and waiting for the final response's head.
  std::chrono::milliseconds response_timeout{4000};
  // Bounds reading the final response's body, counted from the end of its head.
  std::chrono::milliseconds body_timeout{4000};
  long max_redirects = 5;  // one more redirect fails with TooManyRedirects
  std::size_t max_body_bytes = 16u * 1024u * 1024u;
  BodyLimit on_body_limit = BodyLimit::Fail;
  bool read_error_bodies = false;
  // Takes the body of a 200-299 response as it arrives, in order; `body` stays empty. The head's
  // fields come first through `on_head` (status and Content-Length as announced, -1 when none).
  // Answering false stops the transfer with FetchErrorKind::SinkStopped.
  std::function<bool(std::string_view chunk)> body_sink;
  std::function<void(long status, long long announced_length)> on_head;
  // When set, the body may take as long as it needs while no gap between two pieces of it is longer
  // than this; `body_timeout` is then not used.
  std::chrono::milliseconds body_stall_timeout{0};
  // Narrows the build's permission: a build without ORVANE_ALLOW_LOOPBACK_FETCH refuses loopback
  // whatever this says; tests clear it to exercise the refusing mode in a development build.
  bool allow_loopback = loopback_allowed_by_build();
};

struct FetchResponse {
  long status = 0;                // of the final response
  std::string final_url;          // after redirects
  std::string connected_address;  // numeric address the final response came from
  // Header fields of the final response in arrival order; names in lower case, values as sent
  // (without the line end, leading and trailing blanks removed).
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;             // empty when the status is outside 200-299 and error bodies are not read
  bool body_truncated = false;  // BodyLimit::Truncate stopped the transfer at max_body_bytes

  // The first value of a header field (name compared without case), or none.
  std::optional<std::string> header(std::string_view name) const;
  bool success() const { return status >= 200 && status <= 299; }
};

enum class FetchErrorKind {
  InvalidUrl,        // not a URL the client can parse
  Protocol,          // a scheme other than http or https (first URL or a redirect)
  RefusedAddress,    // every address of the host (or of a redirect's host) is not public
  Timeout,           // response_timeout or body_timeout ran out
  TooManyRedirects,  // more than max_redirects
  TooLarge,          // BodyLimit::Fail and the body is larger than max_body_bytes
  SinkStopped,       // the body sink answered false
  Incomplete,        // the connection ended before the announced Content-Length was read
  Network,           // resolving, connecting, TLS, a broken transfer
  ClientSetup,       // the HTTP client could not be set up
};

struct FetchError {
  FetchErrorKind kind = FetchErrorKind::Network;
  std::string message;  // lower-case English, e.g. "refused address 10.0.0.1 (private)"
};

class [[nodiscard]] FetchResult {
 public:
  FetchResult(FetchResponse response) : m_v(std::move(response)) {}  // NOLINT(google-explicit-constructor)
  FetchResult(FetchError error) : m_v(std::move(error)) {}           // NOLINT(google-explicit-constructor)

  bool ok() const { return m_v.index() == 0; }
  explicit operator bool() const { return ok(); }
  FetchResponse& value() { return std::get<0>(m_v); }
  const FetchResponse& value() const { return std::get<0>(m_v); }
  FetchResponse* operator->() { return &value(); }
  const FetchResponse* operator->() const { return &value(); }
  const FetchError& error() const { return std::get<1>(m_v); }

 private:
  std::variant<FetchResponse, FetchError> m_v;
};

FetchResult fetch(const FetchRequest& request);

// "404 Not Found", "200 OK", "599 <unknown status>": the status with its standard reason phrase
// (not the server's), for error texts.
std::string status_text(long status);

}  // namespace orvane::net
