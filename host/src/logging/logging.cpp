#include "logging/logging.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <algorithm>
#include <system_error>
#include <vector>

#include <spdlog/details/log_msg.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include "core/command_list.hpp"

namespace orvane::logging {

namespace fs = std::filesystem;

namespace {

std::string errno_text(int err) { return std::system_category().message(err); }

// The level as the log line spells it. Critical records are errors to the reader of the file.
class LevelFlag final : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
    std::string_view text;
    switch (msg.level) {
      case spdlog::level::trace:
        text = "TRACE";
        break;
      case spdlog::level::debug:
        text = "DEBUG";
        break;
      case spdlog::level::info:
        text = "INFO";
        break;
      case spdlog::level::warn:
        text = "WARN";
        break;
      default:
        text = "ERROR";
        break;
    }
    dest.append(text.data(), text.data() + text.size());
  }
  std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelFlag>(); }
};

std::string utc_stamp(std::time_t t) {
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d_%H-%M-%S", &tm);
  return buf;
}

class KeepAllFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  KeepAllFileSink(fs::path dir, std::string file_name, std::size_t limit, int fd, std::size_t size)
      : m_dir(std::move(dir)), m_file_name(std::move(file_name)), m_limit(limit), m_fd(fd), m_size(size) {}
  ~KeepAllFileSink() override {
    if (m_fd >= 0) ::close(m_fd);
  }

  static Result<int> open_file(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return make_error(errno_text(errno));
    return fd;
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    if (m_size > 0 && m_size + line.size() > m_limit) rotate();
    if (m_fd < 0) return;
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
      const ssize_t n = ::write(m_fd, data, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        return;  // a failed log write has nobody to report to
      }
      data += n;
      left -= static_cast<std::size_t>(n);
      m_size += static_cast<std::size_t>(n);
    }
  }

  void flush_() override {}  // every line goes straight to the file

 private:
  void rotate() {
    const fs::path current = m_dir / m_file_name;
    const fs::path name(m_file_name);
    const std::string base = name.stem().string() + "_" + utc_stamp(std::time(nullptr));
    fs::path aside = m_dir / (base + name.extension().string());
    for (int n = 1; fs::exists(aside); ++n) {
      aside = m_dir / (base + "-" + std::to_string(n) + name.extension().string());
    }
    std::error_code ec;
    fs::rename(current, aside, ec);
    if (ec) return;  // keep appending to the old file rather than lose lines
    auto fd = open_file(current);
    if (!fd.ok()) return;
    ::close(m_fd);
    m_fd = fd.value();
    m_size = 0;
  }

  fs::path m_dir;
  std::string m_file_name;
  std::size_t m_limit;
  int m_fd;
  std::size_t m_size;
};

}  // namespace

std::unique_ptr<spdlog::formatter> make_line_formatter() {
  auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc, "\n");
  formatter->add_flag<LevelFlag>('*').set_pattern("[%Y-%m-%d][%H:%M:%S][%n][%*] %v");
  return formatter;
}

Result<std::shared_ptr<spdlog::sinks::sink>> make_keep_all_file_sink(const fs::path& dir, std::string file_name,
                                                                      std::size_t limit_bytes) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return make_error("create log dir failed: " + ec.message());
  const fs::path path = dir / file_name;
  auto fd = KeepAllFileSink::open_file(path);
  if (!fd.ok()) return make_error("open log file failed: " + fd.error());
  std::error_code size_ec;
  const auto size = fs::file_size(path, size_ec);
  std::shared_ptr<spdlog::sinks::sink> sink = std::make_shared<KeepAllFileSink>(
      dir, std::move(file_name), limit_bytes, fd.value(), size_ec ? 0 : static_cast<std::size_t>(size));
  sink->set_formatter(make_line_formatter());
  return sink;
}

namespace {

// Standard output with the log's line format, redacted like every sink.
spdlog::sink_ptr redacted_stdout_sink() {
  auto out = std::make_shared<spdlog::sinks::stdout_sink_mt>();
  out->set_formatter(make_line_formatter());
  return redacting(std::move(out));
}

void install_default_logger(std::vector<spdlog::sink_ptr> sinks) {
  auto logger = std::make_shared<spdlog::logger>(std::string(kDefaultTarget), sinks.begin(), sinks.end());
  logger->set_level(spdlog::level::info);
  spdlog::set_default_logger(std::move(logger));
}

}  // namespace

void install_early_logging() {
  install_default_logger({redacted_stdout_sink()});
}

Status init_logging(const fs::path& log_dir, StdoutOutput stdout_output) {
  auto file = make_keep_all_file_sink(log_dir, std::string(kLogFileName));
  if (!file.ok()) return make_error(file.error());
  std::vector<spdlog::sink_ptr> sinks;
  if (stdout_output == StdoutOutput::Yes) sinks.push_back(redacted_stdout_sink());
  sinks.push_back(redacting(file.value()));
  install_default_logger(std::move(sinks));
  return {};
}

std::shared_ptr<spdlog::logger> module_logger(std::string_view target) {
  auto base = spdlog::default_logger();
  auto logger = std::make_shared<spdlog::logger>(std::string(target), base->sinks().begin(), base->sinks().end());
  logger->set_level(base->level());
  return logger;
}

namespace {

// How far a bare (unquoted) value runs.
enum class ValueForm {
  Word,        // to the next blank or separator: "token=abc&page=2"
  Credential,  // an authorization scheme and its credential: "Authorization: Bearer abc"
  Line,        // to the end of the line: "Cookie: a=1; b=2"
};
enum class KeyMatch { Exact, Suffix };

struct SecretKey {
  std::string_view name;  // lower case
  KeyMatch match;
  ValueForm value;
};

// The keys whose values never reach a log. A key matches without regard to letter case, '-' and '_',
// either exactly or as the end of a longer key name ("authToken", "X-Amz-Security-Token", "loginPwd",
// "encrypt-key").
constexpr SecretKey kSecretKeys[] = {
    {"token", KeyMatch::Suffix, ValueForm::Word},        // access, refresh, auth, IM and upload tokens
    {"password", KeyMatch::Suffix, ValueForm::Word},     // password, newPassword, fund_password
    {"passwd", KeyMatch::Suffix, ValueForm::Word},
    {"pwd", KeyMatch::Suffix, ValueForm::Word},          // loginPwd
    {"secret", KeyMatch::Suffix, ValueForm::Word},
    {"sig", KeyMatch::Suffix, ValueForm::Word},          // the chat user signature: userSig, user_sig
    {"signature", KeyMatch::Suffix, ValueForm::Word},    // signed addresses: X-Amz-Signature, q-signature
    {"sign", KeyMatch::Exact, ValueForm::Word},          // signed API queries
    {"authkey", KeyMatch::Exact, ValueForm::Word},       // signed CDN addresses: auth_key
    {"authorization", KeyMatch::Suffix, ValueForm::Credential},
    {"cookie", KeyMatch::Suffix, ValueForm::Line},       // Cookie, Set-Cookie
    {"aeskey", KeyMatch::Suffix, ValueForm::Word},       // the request encryption's AES key: aesKey, aes_key
    {"privatekey", KeyMatch::Suffix, ValueForm::Word},   // privateKey, private_key, rsaPrivateKey
    {"encryptkey", KeyMatch::Suffix, ValueForm::Word},   // the encrypt-key header: the sealed AES key
};

bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool ends_with_ci(std::string_view word, std::string_view tail) {
  if (word.size() < tail.size()) return false;
  const std::size_t offset = word.size() - tail.size();
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (lower(word[offset + i]) != tail[i]) return false;
  }
  return true;
}

const SecretKey* secret_key(std::string_view word) {
  std::string folded;
  for (char c : word) {
    if (c != '-' && c != '_') folded.push_back(c);
  }
  for (const SecretKey& key : kSecretKeys) {
    if (!ends_with_ci(folded, key.name)) continue;
    if (key.match == KeyMatch::Exact && folded.size() != key.name.size()) continue;
    return &key;
  }
  return nullptr;
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The character a percent escape at `at` stands for, or 0 when there is none.
char percent_escaped(std::string_view text, std::size_t at) {
  if (at + 2 >= text.size() || text[at] != '%' || !is_hex(text[at + 1]) || !is_hex(text[at + 2])) return 0;
  const auto digit = [](char c) { return c <= '9' ? c - '0' : (lower(c) - 'a' + 10); };
  return static_cast<char>(digit(text[at + 1]) * 16 + digit(text[at + 2]));
}

// Where a bare word value ends: at a blank, a separator, or a separator written as a percent escape
// (a query string inside an encoded address: "%26page%3D2").
std::size_t word_end(std::string_view text, std::size_t from) {
  constexpr std::string_view kStops = "&,;}])\"'\\<>";
  while (from < text.size() && !is_space(text[from]) && kStops.find(text[from]) == std::string_view::npos) {
    const char escaped = percent_escaped(text, from);
    if (escaped != 0 && (kStops.find(escaped) != std::string_view::npos || escaped == ' ')) break;
    ++from;
  }
  return from;
}

// Where a JSON array or object that opens at `from` closes (strings inside skipped); the text's end
// when it never does.
std::size_t structure_end(std::string_view text, std::size_t from) {
  int depth = 0;
  for (std::size_t p = from; p < text.size(); ++p) {
    const char c = text[p];
    if (c == '"') {
      for (++p; p < text.size() && text[p] != '"'; p += text[p] == '\\' ? 2 : 1) {
      }
      continue;
    }
    if (c == '[' || c == '{') ++depth;
    if ((c == ']' || c == '}') && --depth == 0) return p + 1;
  }
  return text.size();
}

// A bare JSON Web Token ("eyJ<header>.<payload>.<signature>") that starts at `from`: where it ends,
// or `from` when there is none.
std::size_t jwt_end(std::string_view text, std::size_t from) {
  if (text.substr(from, 3) != "eyJ") return from;
  std::size_t p = from;
  for (int segment = 0; segment < 3; ++segment) {
    const std::size_t begin = p;
    while (p < text.size() && is_word_char(text[p])) ++p;
    if (segment < 2 && (p == begin || p >= text.size() || text[p] != '.')) return from;
    if (segment < 2) ++p;
  }
  return p;
}

struct Masked {
  std::size_t end;   // where the value ends in the text
  std::string mask;  // what stands in its place
};

// The value that starts at `j` after a secret key and its separator; nullopt when there is none.
std::optional<Masked> value_at(std::string_view text, std::size_t j, ValueForm form) {
  if (j >= text.size()) return std::nullopt;
  // A quoted value, its quote escaped as often as the JSON around it was encoded into strings:
  // "…", \"…\", \\\"…\\\".
  std::size_t k = j;
  while (k < text.size() && text[k] == '\\') ++k;
  if (k < text.size() && (text[k] == '"' || text[k] == '\'') && (k == j || text[k] == '"')) {
    const std::string_view quote = text.substr(j, k - j + 1);
    std::size_t end = text.size();
    if (quote.size() == 1) {
      for (std::size_t p = k + 1; p < text.size(); p += text[p] == '\\' ? 2 : 1) {
        if (text[p] == quote[0]) {
          end = p + 1;
          break;
        }
      }
    } else {
      // The closing quote is escaped exactly as the opening one: a longer run of backslashes
      // before it belongs to a quote nested deeper inside the value.
      for (std::size_t p = text.find(quote, k + 1); p != std::string_view::npos; p = text.find(quote, p + 1)) {
        if (text[p - 1] != '\\') {
          end = p + quote.size();
          break;
        }
      }
    }
    return Masked{std::min(end, text.size()), std::string(quote) + "***" + std::string(quote)};
  }
  // A percent-escaped quoted value: %22…%22.
  if (percent_escaped(text, j) == '"') {
    const std::string quote(text.substr(j, 3));
    std::size_t end = word_end(text, j + 3);
    if (percent_escaped(text, end) == '"') end += 3;
    return Masked{end, quote + "***" + quote};
  }
  // A list or an object under a secret key ({"token":["…"]}, {"password":{"value":"…"}}) is masked whole.
  if (text[j] == '[' || text[j] == '{') return Masked{structure_end(text, j), "***"};
  std::size_t end = j;
  switch (form) {
    case ValueForm::Line:
      while (end < text.size() && text[end] != '\n' && text[end] != '\r' && text[end] != '"' && text[end] != '\\') {
        ++end;
      }
      while (end > j && text[end - 1] == ' ') --end;
      break;
    case ValueForm::Credential: {
      end = word_end(text, j);
      std::string scheme;
      for (std::size_t p = j; p < end; ++p) scheme.push_back(lower(text[p]));
      // Any scheme ("Bearer", "Token", "Key", ...) and its credential, not only the well-known ones.
      const bool scheme_like = !scheme.empty() && std::all_of(scheme.begin(), scheme.end(), [](char c) { return c >= 'a' && c <= 'z'; });
      if (scheme_like && end + 1 < text.size() && text[end] == ' ' && !is_space(text[end + 1])) {
        end = word_end(text, end + 1);
      }
      break;
    }
    case ValueForm::Word:
      end = word_end(text, j);
      break;
  }
  if (end == j) return std::nullopt;
  return Masked{end, "***"};
}

}  // namespace

std::string redact_secrets(std::string_view text) {
  // One scan, word by word, with no regular expression: long lines stay linear and the stack flat.
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (!is_word_char(text[i]) || (i > 0 && is_word_char(text[i - 1]))) {
      out.push_back(text[i]);
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && is_word_char(text[end])) ++end;
    // A key right after an escape ("\nCookie:", "\u0022token") starts after the escape's letters.
    std::size_t start = i;
    if (i > 0 && text[i - 1] == '\\') {
      if (text[i] == 'u' && end - i > 5) start = i + 5;
      else if (std::string_view("nrtbf").find(text[i]) != std::string_view::npos) start = i + 1;
    }
    // A key right after a percent escape ("%3Ftoken", "%26sign") starts after its two hex digits.
    if (i > 0 && text[i - 1] == '%' && end - i > 2 && is_hex(text[i]) && is_hex(text[i + 1])) start = i + 2;
    const std::string_view word = text.substr(start, end - start);

    // A bare JSON Web Token wherever it stands.
    if (const std::size_t jwt = jwt_end(text, i); jwt > i) {
      out.append("***");
      i = jwt;
      continue;
    }

    // "Bearer <credential>" wherever it stands.
    if (word.size() == 6 && ends_with_ci(word, "bearer") && end < text.size() && is_space(text[end])) {
      std::size_t j = end;
      while (j < text.size() && is_space(text[j])) ++j;
      const std::size_t credential_end = word_end(text, j);
      if (credential_end > j) {
        out.append(text.substr(i, j - i));
        out.append("***");
        i = credential_end;
        continue;
      }
    }

    if (const SecretKey* key = secret_key(word)) {
      // The key's own closing quote (escaped or not), blanks, then ':' or '='.
      // Either may be percent-escaped, as in an address carried inside another one ("%3Ftoken%3D…").
      std::size_t j = end;
      while (j < text.size() && (text[j] == '"' || text[j] == '\'' || text[j] == '\\' || percent_escaped(text, j) == '"')) {
        j += text[j] == '%' ? 3 : 1;
      }
      while (j < text.size() && is_space(text[j])) ++j;
      const char escaped = percent_escaped(text, j);
      if (j < text.size() && (text[j] == ':' || text[j] == '=' || escaped == ':' || escaped == '=')) {
        j += escaped != 0 ? 3 : 1;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
        if (auto masked = value_at(text, j, key->value)) {
          out.append(text.substr(i, j - i));
          out.append(masked->mask);
          i = masked->end;
          continue;
        }
      }
    }
    out.append(text.substr(i, end - i));
    i = end;
  }
  return out;
}

// Passes every record on with its text redacted.
class RedactingSink final : public spdlog::sinks::sink {
 public:
  explicit RedactingSink(spdlog::sink_ptr inner) : m_inner(std::move(inner)) {}

  void log(const spdlog::details::log_msg& msg) override {
    const std::string text = redact_secrets(std::string_view(msg.payload.data(), msg.payload.size()));
    spdlog::details::log_msg redacted = msg;
    redacted.payload = spdlog::string_view_t(text.data(), text.size());
    m_inner->log(redacted);
  }
  void flush() override { m_inner->flush(); }
  void set_pattern(const std::string& pattern) override { m_inner->set_pattern(pattern); }
  void set_formatter(std::unique_ptr<spdlog::formatter> formatter) override {
    m_inner->set_formatter(std::move(formatter));
  }

 private:
  spdlog::sink_ptr m_inner;
};

spdlog::sink_ptr redacting(spdlog::sink_ptr inner) { return std::make_shared<RedactingSink>(std::move(inner)); }

void frontend_debug_log(std::string_view message) {
  // One logger for the page's lines; rebuilt when the default logger was replaced (tests do that).
  static std::mutex mutex;
  static std::shared_ptr<spdlog::logger> base;
  static std::shared_ptr<spdlog::logger> logger;
  std::shared_ptr<spdlog::logger> use;
  {
    std::lock_guard lock(mutex);
    auto current = spdlog::default_logger();
    if (current != base || !logger) {
      base = current;
      logger = module_logger(kFrontendTarget);
    }
    use = logger;
  }
  try {
    use->info("{}{}", kFrontendPrefix, message);  // redacted by the outputs, as every record is
  } catch (...) {
    // A dropped or failed debug line is not reported to the page.
  }
}

Status append_media_diagnostic(const fs::path& log_dir, std::string_view message,
                               std::chrono::system_clock::time_point now) {
  std::error_code ec;
  fs::create_directories(log_dir, ec);
  if (ec) return make_error(ec.message());
  const fs::path path = log_dir / kMediaDiagnosticsFileName;
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return make_error(errno_text(errno));

  long long millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  if (millis < 0) millis = 0;
  std::string line = "[" + std::to_string(millis) + "] ";
  line.append(redact_secrets(message));
  line.push_back('\n');

  // One write keeps a line whole even when two processes append at once.
  const char* data = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return make_error(errno_text(err));
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return make_error(errno_text(errno));
  return {};
}

void register_logging(CommandTable& table, fs::path log_dir) {
  define_command<"frontend_debug_log">(table, [](const std::string& message) -> Answer {
    frontend_debug_log(message);
    return Json(nullptr);
  });
  define_command<"media_diagnostic_log">(table, [log_dir = std::move(log_dir)](const std::string& message) -> Answer {
    auto status = append_media_diagnostic(log_dir, message);
    if (!status.ok()) return make_error(status.error());
    return Json(nullptr);
  });
}

}  // namespace orvane::logging
