#include "net/fetch.hpp"

#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvane::net {
namespace {

using Clock = std::chrono::steady_clock;

void global_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim_blanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Development and test builds: ORVANE_FETCH_RESOLVE ("name:port:127.0.0.1", several separated by
// blanks) pins dotted host names to loopback addresses, so a native run can send a link with a real
// looking name to a page served on this machine. Entries naming any other address are left out, and
// builds that may not reach loopback ignore the variable.
std::vector<std::string> loopback_pins() {
  std::vector<std::string> pins;
  if (!loopback_allowed_by_build()) return pins;
  const char* value = std::getenv("ORVANE_FETCH_RESOLVE");
  if (value == nullptr) return pins;
  std::string_view rest(value);
  while (!rest.empty()) {
    const std::size_t blank = rest.find_first_of(" \t");
    const std::string_view entry = rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
    const std::size_t last = entry.rfind(':');
    if (entry.empty() || last == std::string_view::npos) continue;
    const std::string_view address = entry.substr(last + 1);
    if (address.starts_with("127.") || address == "[::1]") pins.emplace_back(entry);
  }
  return pins;
}

// Why our own callbacks stopped a transfer; libcurl then reports a write or callback error that
// means something different for each of these.
enum class Stop { None, Truncated, ErrorStatus, TooLarge, SinkStopped };

struct Transfer {
  explicit Transfer(const FetchRequest& r) : request(r) {}

  const FetchRequest& request;
  bool allow_loopback = false;

  // The address refused last (a host with several addresses may still connect to another one).
  std::optional<std::string> refused;

  // The response whose head is being read. Every response of a redirect chain starts anew.
  long status = 0;
  bool has_location = false;
  std::vector<std::pair<std::string, std::string>> headers;

  bool final_head = false;  // the head of the response that ends the chain has arrived
  Clock::time_point head_time{};
  Clock::time_point last_piece{};  // the latest body piece (or the head), for the stall limit
  std::size_t received = 0;        // body bytes taken so far, kept or handed to the sink
  std::string body;
  Stop stop = Stop::None;
};

bool refuse(Transfer& t, const sockaddr* address) {
  const AddressClass cls = classify_address(address);
  if (address_allowed(cls, t.allow_loopback)) return false;
  t.refused = address_text(address) + " (" + std::string(address_class_name(cls)) + ")";
  return true;
}

curl_socket_t open_socket(void* clientp, curlsocktype purpose, curl_sockaddr* address) {
  auto& t = *static_cast<Transfer*>(clientp);
  if (purpose != CURLSOCKTYPE_IPCXN || address == nullptr) return CURL_SOCKET_BAD;
  if (refuse(t, &address->addr)) return CURL_SOCKET_BAD;
  return ::socket(address->family, address->socktype, address->protocol);
}

// Runs before every request on a connection, reused ones included: the connection's peer is
// checked once more, so no request is ever sent to a refused address.
int before_request(void* clientp, char* primary_ip, char* /*local_ip*/, int /*primary_port*/, int /*local_port*/) {
  auto& t = *static_cast<Transfer*>(clientp);
  const AddressClass cls = classify_address(primary_ip == nullptr ? "" : primary_ip);
  if (address_allowed(cls, t.allow_loopback)) return CURL_PREREQFUNC_OK;
  t.refused = std::string(primary_ip == nullptr ? "" : primary_ip) + " (" + std::string(address_class_name(cls)) + ")";
  return CURL_PREREQFUNC_ABORT;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* userdata) {
  auto& t = *static_cast<Transfer*>(userdata);
  const std::size_t n = size * count;
  const std::string_view line(data, n);

  if (line.rfind("HTTP/", 0) == 0) {
    t.headers.clear();
    t.has_location = false;
    t.status = 0;
    const auto space = line.find(' ');
    if (space != std::string_view::npos) t.status = std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
    return n;
  }

  const std::string_view content = trim_blanks(line);
  if (!content.empty()) {
    const auto colon = content.find(':');
    if (colon != std::string_view::npos) {
      std::string name = lower(trim_blanks(content.substr(0, colon)));
      if (name == "location") t.has_location = true;
      t.headers.emplace_back(std::move(name), std::string(trim_blanks(content.substr(colon + 1))));
    }
    return n;
  }

  // The blank line ends a head. A redirect that will be followed and an interim 1xx answer are not
  // the final response; anything else is.
  const bool redirect = t.status >= 300 && t.status <= 399 && t.status != 304 && t.has_location;
  if (t.status < 200 || redirect) return n;
  t.final_head = true;
  t.head_time = Clock::now();
  t.last_piece = t.head_time;

  if ((t.status < 200 || t.status > 299) && !t.request.read_error_bodies) {
    t.stop = Stop::ErrorStatus;
    return 0;  // stops the transfer before its body
  }
  long long announced_length = -1;
  for (const auto& [name, value] : t.headers) {
    if (name != "content-length") continue;
    char* end = nullptr;
    const unsigned long long announced = std::strtoull(value.c_str(), &end, 10);
    if (end == value.c_str()) continue;
    announced_length = static_cast<long long>(std::min<unsigned long long>(announced, LLONG_MAX));
    if (t.request.on_body_limit == BodyLimit::Fail && announced > t.request.max_body_bytes) {
      t.stop = Stop::TooLarge;
      return 0;
    }
  }
  if (t.request.on_head) t.request.on_head(t.status, announced_length);
  return n;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* userdata) {
  auto& t = *static_cast<Transfer*>(userdata);
  const std::size_t n = size * count;
  t.last_piece = Clock::now();
  const std::size_t room = t.request.max_body_bytes - std::min(t.received, t.request.max_body_bytes);
  const auto take = [&t, data](std::size_t length) {
    t.received += length;
    if (!t.request.body_sink) {
      t.body.append(data, length);
      return true;
    }
    if (length == 0 || t.request.body_sink(std::string_view(data, length))) return true;
    t.stop = Stop::SinkStopped;
    return false;
  };
  if (n <= room) return take(n) ? n : 0;
  if (t.request.on_body_limit == BodyLimit::Truncate) {
    if (!take(room)) return 0;
    t.stop = Stop::Truncated;
  } else {
    t.stop = Stop::TooLarge;
  }
  return 0;  // anything but n stops the transfer
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

FetchError error(FetchErrorKind kind, std::string message) { return FetchError{kind, std::move(message)}; }

}  // namespace

std::optional<std::string> FetchResponse::header(std::string_view name) const {
  const std::string wanted = lower(name);
  for (const auto& [key, value] : headers) {
    if (key == wanted) return value;
  }
  return std::nullopt;
}

FetchResult fetch(const FetchRequest& request) {
  global_init_once();

  Transfer t(request);
  t.allow_loopback = loopback_allowed_by_build() && request.allow_loopback;

  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) return error(FetchErrorKind::ClientSetup, "http client setup failed");

  std::unique_ptr<curl_slist, SlistDeleter> header_list;
  for (const auto& [name, value] : request.headers) {
    const std::string line = name + ": " + value;
    curl_slist* next = curl_slist_append(header_list.get(), line.c_str());
    if (next == nullptr) return error(FetchErrorKind::ClientSetup, "http client setup failed");
    static_cast<void>(header_list.release());
    header_list.reset(next);
  }

  char error_buffer[CURL_ERROR_SIZE] = {};
  const long response_ms = static_cast<long>(request.response_timeout.count());
  // A streamed body with a stall limit has no total limit: a large file on a slow line may take long.
  const long total_ms = request.body_stall_timeout.count() > 0
                            ? 0L
                            : static_cast<long>((request.response_timeout + request.body_timeout).count()) + 1000;

  CURL* h = easy.get();
  bool setup_ok = true;
  const auto set = [&setup_ok](CURLcode rc) { setup_ok = setup_ok && rc == CURLE_OK; };
  set(curl_easy_setopt(h, CURLOPT_URL, request.url.c_str()));
  set(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L));
  set(curl_easy_setopt(h, CURLOPT_MAXREDIRS, request.max_redirects));
  set(curl_easy_setopt(h, CURLOPT_PROXY, ""));  // never a proxy from the environment
  set(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, response_ms));
  set(curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, total_ms));  // backstop; the loop below is exact
  set(curl_easy_setopt(h, CURLOPT_HTTPGET, 1L));
  set(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer));
  set(curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &open_socket));
  set(curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, &t));
  set(curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &before_request));
  set(curl_easy_setopt(h, CURLOPT_PREREQDATA, &t));
  set(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header));
  set(curl_easy_setopt(h, CURLOPT_HEADERDATA, &t));
  set(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body));
  set(curl_easy_setopt(h, CURLOPT_WRITEDATA, &t));
  if (header_list) set(curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get()));
  std::unique_ptr<curl_slist, SlistDeleter> pin_list;
  for (const std::string& pin : loopback_pins()) {
    curl_slist* next = curl_slist_append(pin_list.get(), pin.c_str());
    if (next == nullptr) return error(FetchErrorKind::ClientSetup, "http client setup failed");
    static_cast<void>(pin_list.release());
    pin_list.reset(next);
  }
  if (pin_list) set(curl_easy_setopt(h, CURLOPT_RESOLVE, pin_list.get()));
  if (!setup_ok) return error(FetchErrorKind::ClientSetup, "http client setup failed");

  if (curl_multi_add_handle(multi.get(), h) != CURLM_OK) {
    return error(FetchErrorKind::ClientSetup, "http client setup failed");
  }

  // Drive the transfer ourselves so that the two time limits are exact: one up to the final
  // response's head, then a fresh one for its body.
  const Clock::time_point start = Clock::now();
  bool timed_out = false;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
    if (running == 0) break;
    const bool stall_limit = request.body_stall_timeout.count() > 0;
    const Clock::time_point deadline = !t.final_head ? start + request.response_timeout
                                       : stall_limit ? t.last_piece + request.body_stall_timeout
                                                     : t.head_time + request.body_timeout;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      timed_out = true;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(std::clamp<long long>(left + 1, 1, 1000)), nullptr);
  }

  CURLcode rc = CURLE_OK;
  bool finished = false;
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) {
      rc = msg->data.result;
      finished = true;
    }
  }
  curl_multi_remove_handle(multi.get(), h);

  if (timed_out || rc == CURLE_OPERATION_TIMEDOUT) {
    return error(FetchErrorKind::Timeout, t.final_head ? "reading the response body timed out" : "request timed out");
  }
  if (!finished) return error(FetchErrorKind::Network, "transfer did not complete");

  const bool stopped_by_us = rc == CURLE_WRITE_ERROR && t.stop != Stop::None;
  if (stopped_by_us && t.stop == Stop::SinkStopped) {
    return error(FetchErrorKind::SinkStopped, "the body sink stopped the transfer");
  }
  if (stopped_by_us && t.stop == Stop::TooLarge) {
    return error(FetchErrorKind::TooLarge,
                 "response body is larger than " + std::to_string(request.max_body_bytes) + " bytes");
  }
  if (rc != CURLE_OK && !stopped_by_us) {
    if (t.refused && (rc == CURLE_COULDNT_CONNECT || rc == CURLE_ABORTED_BY_CALLBACK)) {
      return error(FetchErrorKind::RefusedAddress, "refused address " + *t.refused);
    }
    const std::string detail = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(rc);
    switch (rc) {
      case CURLE_TOO_MANY_REDIRECTS: return error(FetchErrorKind::TooManyRedirects, "too many redirects: " + detail);
      case CURLE_UNSUPPORTED_PROTOCOL: return error(FetchErrorKind::Protocol, "unsupported protocol: " + detail);
      case CURLE_URL_MALFORMAT: return error(FetchErrorKind::InvalidUrl, "invalid url: " + detail);
      case CURLE_PARTIAL_FILE: return error(FetchErrorKind::Incomplete, "incomplete body: " + detail);
      default: return error(FetchErrorKind::Network, "request failed: " + detail);
    }
  }

  FetchResponse response;
  response.status = t.status;
  response.headers = std::move(t.headers);
  response.body = std::move(t.body);
  response.body_truncated = t.stop == Stop::Truncated;
  if (t.stop == Stop::ErrorStatus) response.body.clear();
  char* final_url = nullptr;
  if (curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &final_url) == CURLE_OK && final_url != nullptr) {
    response.final_url = final_url;
  }
  char* ip = nullptr;
  if (curl_easy_getinfo(h, CURLINFO_PRIMARY_IP, &ip) == CURLE_OK && ip != nullptr) response.connected_address = ip;
  return response;
}

std::string status_text(long status) {
  const char* reason = nullptr;
  switch (status) {
    case 100: reason = "Continue"; break;
    case 101: reason = "Switching Protocols"; break;
    case 200: reason = "OK"; break;
    case 201: reason = "Created"; break;
    case 202: reason = "Accepted"; break;
    case 203: reason = "Non Authoritative Information"; break;
    case 204: reason = "No Content"; break;
    case 205: reason = "Reset Content"; break;
    case 206: reason = "Partial Content"; break;
    case 300: reason = "Multiple Choices"; break;
    case 301: reason = "Moved Permanently"; break;
    case 302: reason = "Found"; break;
    case 303: reason = "See Other"; break;
    case 304: reason = "Not Modified"; break;
    case 307: reason = "Temporary Redirect"; break;
    case 308: reason = "Permanent Redirect"; break;
    case 400: reason = "Bad Request"; break;
    case 401: reason = "Unauthorized"; break;
    case 402: reason = "Payment Required"; break;
    case 403: reason = "Forbidden"; break;
    case 404: reason = "Not Found"; break;
    case 405: reason = "Method Not Allowed"; break;
    case 406: reason = "Not Acceptable"; break;
    case 408: reason = "Request Timeout"; break;
    case 409: reason = "Conflict"; break;
    case 410: reason = "Gone"; break;
    case 411: reason = "Length Required"; break;
    case 412: reason = "Precondition Failed"; break;
    case 413: reason = "Payload Too Large"; break;
    case 414: reason = "URI Too Long"; break;
    case 415: reason = "Unsupported Media Type"; break;
    case 416: reason = "Range Not Satisfiable"; break;
    case 418: reason = "I'm a teapot"; break;
    case 429: reason = "Too Many Requests"; break;
    case 451: reason = "Unavailable For Legal Reasons"; break;
    case 500: reason = "Internal Server Error"; break;
    case 501: reason = "Not Implemented"; break;
    case 502: reason = "Bad Gateway"; break;
    case 503: reason = "Service Unavailable"; break;
    case 504: reason = "Gateway Timeout"; break;
    case 505: reason = "HTTP Version Not Supported"; break;
    default: reason = "<unknown status code>"; break;
  }
  return std::to_string(status) + " " + reason;
}

}  // namespace orvane::net
