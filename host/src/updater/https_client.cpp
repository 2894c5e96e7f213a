/*
 * Fetches over HTTPS in two ways: `get` collects a bounded body in a string, `download` streams
 * one to a sink. Both fill a Transfer, let `prepare` build a curl handle wired to it and run that
 * handle, while curl calls `on_header` and `on_body`, which share the Transfer. A refusal is
 * recorded there as text, because curl's own result only says that writing failed, and the caller
 * puts that text into its error. `url_scheme` stands apart and uses just curl's URL parser.
 */
#include "updater/https_client.hpp"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <mutex>

namespace orvane::updater {
namespace {

void global_init() {
  // Older libcurl versions do not make curl_global_init thread-safe, so concurrent first requests
  // wait here for one initialisation before they create a handle.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct UrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using CurlHandle = std::unique_ptr<CURL, CurlFree>;

// Adds the extra CA file's certificates to the store that libcurl has already filled from the
// system trust store, so both are trusted.
CURLcode add_extra_ca(CURL*, void* ssl_ctx, void* user) {
  const auto* path = static_cast<const std::filesystem::path*>(user);
  std::FILE* f = std::fopen(path->c_str(), "r");
  if (!f) return CURLE_SSL_CACERT_BADFILE;
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  int added = 0;
  // The file may hold several certificates; a null result ends the loop. The store takes its own
  // reference to a certificate it adds, so the local one is freed whether or not the add
  // succeeded.
  while (X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr)) {
    if (X509_STORE_add_cert(store, cert) == 1) ++added;
    X509_free(cert);
  }
  std::fclose(f);
  // A file that yields no certificate fails the TLS setup, so a wrong CA file is reported as such
  // and not as a later verification failure.
  return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

// The state one request shares with its callbacks. A set `body` selects collecting; otherwise
// chunks go to `sink`, which must then be set. `received` never exceeds `limit`.
struct Transfer {
  const DownloadSink* sink = nullptr;
  std::string* body = nullptr;
  std::uint64_t limit = 0;  // bytes of body accepted at most
  std::uint64_t received = 0;
  std::optional<std::uint64_t> content_length;
  bool started = false;
  std::string too_long;  // the refusal of a body beyond `limit`, in the caller's words
  std::string stopped;   // why the body was refused; curl itself only reports a write error
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  // A new status line starts a new response (after a redirect): forget the earlier headers.
  if (line.starts_with("HTTP/")) {
    t->content_length.reset();
  } else if (line.size() > 15 && curl_strnequal(line.data(), "content-length:", 15)) {
    // The prefix is 15 characters long. The length test comes before the comparison because curl
    // does not null-terminate `data`.
    std::string_view value = line.substr(15);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ' || value.back() == '\t')) {
      value.remove_suffix(1);
    }
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The value counts when it is all digits and fits 64 bits. "12x" stops before the end and a
    // larger number sets `ec`; both leave the length unknown.
    if (!value.empty() && ec == std::errc() && end == value.data() + value.size()) t->content_length = n;
  }
  return size * count;
}

// Returning less than the chunk's size makes curl end the transfer with a write error.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view chunk(data, size * count);
  // A Content-Length beyond the limit is refused before any of the body is taken.
  if ((t->content_length && *t->content_length > t->limit) || chunk.size() > t->limit - t->received) {
    t->stopped = t->too_long;
    return 0;
  }
  // Added after the check, so `limit - received` above cannot wrap below zero. With a limit of 100
  // and 90 received, a chunk of 10 passes and one of 11 is refused.
  t->received += chunk.size();
  if (t->body) {
    t->body->append(chunk);
  } else {
    if (!t->started) {
      t->started = true;
      t->sink->on_started(t->content_length);
    }
    if (auto taken = t->sink->on_chunk(chunk); !taken) {
      t->stopped = taken.error();
      return 0;
    }
  }
  return size * count;
}

// Sets what both kinds of request have in common; the callers add the error buffer and their own
// time limits. The handle keeps plain pointers to `transfer` and `options.extra_ca_file`, so both
// must outlive it.
Result<CurlHandle> prepare(const std::string& url, const HttpsOptions& options, Transfer& transfer) {
  global_init();
  CurlHandle curl(curl_easy_init());
  if (!curl) return make_error("could not create an HTTP client");
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  // Redirects have a protocol list of their own; a redirect to plain http ends the transfer with
  // an error.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  // Keeps libcurl from using signals for its time-outs, which does not work reliably in a program
  // with several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 demands that the certificate names the requested host; the peer check alone would
  // accept a valid certificate of another host.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Orvane-Updater/1");
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.timeout.count()));
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  if (!options.extra_ca_file.empty()) {
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, add_extra_ca);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &options.extra_ca_file);
  }
  return curl;
}

Status perform(CURL* c, std::string_view what, char* error_buffer) {
  CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) {
    // The buffer's text is more specific than the general one for `rc`. The caller zeroes it
    // first, so an empty first character means that curl wrote nothing.
    std::string detail = error_buffer[0] ? error_buffer : curl_easy_strerror(rc);
    return make_error(std::string(what) + " request failed: " + detail);
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    return make_error(std::string(what) + " request failed with status: " + std::to_string(status));
  }
  return {};
}

}  // namespace

HttpsClient::HttpsClient(HttpsOptions options) : m_options(std::move(options)) {}

Result<std::string> HttpsClient::get(const std::string& url) const {
  std::string body;
  // `body` and `transfer` are declared before the handle and so are destroyed after it, which
  // keeps the handle's pointers valid.
  Transfer transfer;
  transfer.body = &body;
  transfer.limit = kManifestLimitBytes;
  transfer.too_long = "the manifest is larger than 1 MiB";
  auto curl = prepare(url, m_options, transfer);
  if (!curl) return make_error(curl.error());
  char error_buffer[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl->get(), CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(curl->get(), CURLOPT_TIMEOUT, static_cast<long>(m_options.timeout.count()));
  if (auto s = perform(curl->get(), "Manifest", error_buffer); !s) {
    // The recorded reason replaces curl's write error, which would not tell that the size limit
    // was hit.
    if (!transfer.stopped.empty()) return make_error("Manifest request failed: " + transfer.stopped);
    return make_error(s.error());
  }
  return body;
}

Status HttpsClient::download(const std::string& url, std::uint64_t max_bytes, const DownloadSink& sink) const {
  Transfer transfer;
  transfer.sink = &sink;
  transfer.limit = max_bytes;
  transfer.too_long = "the download is longer than the " + std::to_string(max_bytes) + " bytes the manifest announced";
  auto curl = prepare(url, m_options, transfer);
  if (!curl) return make_error(curl.error());
  char error_buffer[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl->get(), CURLOPT_ERRORBUFFER, error_buffer);
  // Give up when less than one byte arrives per time-out period.
  curl_easy_setopt(curl->get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl->get(), CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_options.timeout.count()));
  curl_easy_setopt(curl->get(), CURLOPT_TIMEOUT_MS, static_cast<long>(m_options.download_budget.count()));
  // A bad status must not reach the sink as if it were the program.
  curl_easy_setopt(curl->get(), CURLOPT_FAILONERROR, 1L);
  CURLcode rc = curl_easy_perform(curl->get());
  long status = 0;
  curl_easy_getinfo(curl->get(), CURLINFO_RESPONSE_CODE, &status);
  // FAILONERROR covers codes from 400 up. The second half catches the other codes outside 200 to
  // 299, which curl counts as success.
  if (rc == CURLE_HTTP_RETURNED_ERROR || (rc == CURLE_OK && (status < 200 || status > 299))) {
    return make_error("Download request failed with status: " + std::to_string(status));
  }
  if (rc == CURLE_WRITE_ERROR && !transfer.stopped.empty()) {
    return make_error("Download request failed: " + transfer.stopped);
  }
  // curl gives this code for a slow connection, a stall and a spent budget alike; its own text in
  // the parentheses tells them apart.
  if (rc == CURLE_OPERATION_TIMEDOUT) {
    return make_error("Download request failed: the download took longer than its time budget (" +
                      std::string(error_buffer[0] ? error_buffer : curl_easy_strerror(rc)) + ")");
  }
  if (rc != CURLE_OK) {
    std::string detail = error_buffer[0] ? error_buffer : curl_easy_strerror(rc);
    return make_error("Download request failed: " + detail);
  }
  // An empty body never reaches `on_body`, so the sink learns of the start here, once the status
  // has passed.
  if (!transfer.started) sink.on_started(transfer.content_length);
  return {};
}

Result<std::string> url_scheme(const std::string& url) {
  std::unique_ptr<CURLU, UrlFree> u(curl_url());
  if (!u) return make_error("out of memory");
  // The flag lets the parser accept schemes that libcurl cannot fetch, so the caller can name the
  // wrong scheme instead of reporting a parse error.
  CURLUcode rc = curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) return make_error(curl_url_strerror(rc));
  char* scheme = nullptr;
  rc = curl_url_get(u.get(), CURLUPART_SCHEME, &scheme, 0);
  if (rc != CURLUE_OK) return make_error(curl_url_strerror(rc));
  // curl allocated the scheme, so it is copied and then released with `curl_free`.
  std::string out(scheme);
  curl_free(scheme);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
  }
  return out;
}

}  // namespace orvane::updater
