#include "logging/logging.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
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

Status init_logging(const fs::path& log_dir, StdoutOutput stdout_output) {
  auto file = make_keep_all_file_sink(log_dir, std::string(kLogFileName));
  if (!file.ok()) return make_error(file.error());
  std::vector<spdlog::sink_ptr> sinks;
  if (stdout_output == StdoutOutput::Yes) {
    auto out = std::make_shared<spdlog::sinks::stdout_sink_mt>();
    out->set_formatter(make_line_formatter());
    sinks.push_back(std::move(out));
  }
  sinks.push_back(file.value());
  auto logger = std::make_shared<spdlog::logger>(std::string(kDefaultTarget), sinks.begin(), sinks.end());
  logger->set_level(spdlog::level::info);
  spdlog::set_default_logger(std::move(logger));
  return {};
}

std::shared_ptr<spdlog::logger> module_logger(std::string_view target) {
  auto base = spdlog::default_logger();
  auto logger = std::make_shared<spdlog::logger>(std::string(target), base->sinks().begin(), base->sinks().end());
  logger->set_level(base->level());
  return logger;
}

namespace {

bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Length of the secret key name starting at `pos` (a whole word), or 0.
std::size_t secret_key_at(std::string_view text, std::size_t pos) {
  static constexpr std::string_view keys[] = {
      "usersig", "user_sig", "accesstoken", "access_token", "refreshtoken", "refresh_token", "token",
      "authorization", "password", "fundpassword", "fund_password", "passwd", "secret", "sig",
  };
  if (pos > 0 && is_word_char(text[pos - 1])) return 0;
  for (std::string_view key : keys) {
    if (text.size() - pos < key.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < key.size() && same; ++i) same = lower(text[pos + i]) == key[i];
    if (!same) continue;
    const std::size_t end = pos + key.size();
    if (end < text.size() && is_word_char(text[end])) continue;
    return key.size();
  }
  return 0;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string redact_secrets(std::string_view text) {
  // The page forwards the chat SDK's debug lines, which can carry the user signature or a token.
  // A plain scan (no regular expression) keeps long lines linear and the stack flat.
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (const std::size_t key_len = secret_key_at(text, i); key_len > 0) {
      std::size_t j = i + key_len;
      const bool quoted_key = i > 0 && text[i - 1] == '"';
      if (quoted_key && j < text.size() && text[j] == '"') ++j;
      while (j < text.size() && is_space(text[j])) ++j;
      if (j < text.size() && (text[j] == ':' || text[j] == '=')) {
        ++j;
        while (j < text.size() && is_space(text[j])) ++j;
        std::size_t value_end = j;
        std::string_view mask = "***";
        if (j < text.size() && text[j] == '"') {
          value_end = j + 1;
          while (value_end < text.size() && text[value_end] != '"') value_end += text[value_end] == '\\' ? 2 : 1;
          value_end = std::min(value_end + 1, text.size());
          mask = "\"***\"";
        } else {
          auto word_end = [&](std::size_t from) {
            while (from < text.size() && !is_space(text[from]) &&
                   std::string_view("&,;}]\"").find(text[from]) == std::string_view::npos) {
              ++from;
            }
            return from;
          };
          value_end = word_end(j);
          // "Authorization: Bearer <credential>": the scheme word alone is not the secret.
          std::string scheme;
          for (std::size_t k = j; k < value_end; ++k) scheme.push_back(lower(text[k]));
          if ((scheme == "bearer" || scheme == "basic") && value_end < text.size() && text[value_end] == ' ') {
            value_end = word_end(value_end + 1);
          }
        }
        if (value_end > j) {
          out.append(text.substr(i, j - i));
          out.append(mask);
          i = value_end;
          continue;
        }
      }
    }
    // "Bearer <credential>"
    if ((i == 0 || !is_word_char(text[i - 1])) && text.size() - i > 7) {
      std::string word;
      for (std::size_t k = 0; k < 6; ++k) word.push_back(lower(text[i + k]));
      if (word == "bearer" && is_space(text[i + 6])) {
        std::size_t j = i + 6;
        while (j < text.size() && is_space(text[j])) ++j;
        std::size_t end = j;
        while (end < text.size() && !is_space(text[end]) &&
               std::string_view("&,;}]\"").find(text[end]) == std::string_view::npos) {
          ++end;
        }
        if (end > j) {
          out.append(text.substr(i, j - i));
          out.append("***");
          i = end;
          continue;
        }
      }
    }
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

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
    use->info("{}{}", kFrontendPrefix, redact_secrets(message));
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
  line.append(message);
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
