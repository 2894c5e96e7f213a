#pragma once
// The host's logs: the general log (standard output and <logs>/orvane.log, info and above) and the
// media diagnostics file <logs>/orvane-media-diagnostics.log that the page appends to.
//
// Line of the general log:  [2024-05-01][08:30:05][app_lib][INFO] text
// (UTC date and time, the writer's target, the level as INFO/WARN/ERROR, a blank, the text).
// Everyone writes through spdlog's default logger, whose target is "orvane"; a part that wants its
// own target takes `module_logger("<target>")`, which shares the default logger's outputs. Every
// output redacts secrets from every record (`redact_secrets`), whoever wrote it: the host, the
// page's log plug-in lines, the front-end debug lines. Still, never pass a token, signature,
// password or key to a log call.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <spdlog/formatter.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/sink.h>

#include "core/command.hpp"
#include "core/result.hpp"

namespace orvane::logging {

inline constexpr std::size_t kLogFileLimitBytes = 40'000;
inline constexpr std::string_view kLogFileName = "orvane.log";
inline constexpr std::string_view kMediaDiagnosticsFileName = "orvane-media-diagnostics.log";
inline constexpr std::string_view kDefaultTarget = "orvane";
inline constexpr std::string_view kFrontendTarget = "app_lib";
inline constexpr std::string_view kFrontendPrefix = "[brenvo][frontend-debug] ";

// The formatter of the general log's line shape (UTC, ends with "\n").
std::unique_ptr<spdlog::formatter> make_line_formatter();

// A file sink that appends to <dir>/<file_name> and, before a line would take the file past
// `limit_bytes`, moves it aside as <stem>_<YYYY-MM-DD_HH-MM-SS>[-n]<ext> (UTC) and begins a new
// file. Moved-aside files are never deleted. Every line is flushed. Creates `dir` when missing.
Result<std::shared_ptr<spdlog::sinks::sink>> make_keep_all_file_sink(const std::filesystem::path& dir,
                                                                      std::string file_name,
                                                                      std::size_t limit_bytes = kLogFileLimitBytes);

enum class StdoutOutput { Yes, No };

// Installs a default logger that writes to standard output through the redactor, for the lines written
// before `init_logging` (spdlog's own default would print them unredacted). Call first thing in main.
void install_early_logging();

// Installs the default logger (target "orvane", level info) writing to <log_dir>/orvane.log and, with
// StdoutOutput::Yes, to standard output. Call once from the setup hook; a failure stops start-up.
Status init_logging(const std::filesystem::path& log_dir, StdoutOutput stdout_output = StdoutOutput::Yes);

// A logger with the given target that writes to the default logger's outputs at its level.
std::shared_ptr<spdlog::logger> module_logger(std::string_view target);

// Replaces the values of secret keys with "***": tokens, passwords, user signatures, signed-address
// signatures, authorization and cookies (the table in logging.cpp), whatever their letter case, in
// JSON at any depth (a list or object under such a key masked whole), in JSON escaped inside strings,
// in query strings (percent-encoded ones too), assignments and headers (any authorization scheme);
// and bearer credentials and bare JSON Web Tokens wherever they stand.
std::string redact_secrets(std::string_view text);

// An output that hands every record to `inner` with its text redacted. Every logger's outputs are
// wrapped in one.
spdlog::sink_ptr redacting(spdlog::sink_ptr inner);

// Writes "[brenvo][frontend-debug] <message>" at info with target app_lib (the outputs redact it).
// Never fails.
void frontend_debug_log(std::string_view message);

// Appends "[<ms since epoch>] <message>\n" to <log_dir>/orvane-media-diagnostics.log, secrets
// redacted, creating the directory and the file when missing. Errors are the system's text.
Status append_media_diagnostic(const std::filesystem::path& log_dir, std::string_view message,
                               std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Defines `frontend_debug_log` and `media_diagnostic_log` (the latter writing under `log_dir`).
void register_logging(CommandTable& table, std::filesystem::path log_dir);

}  // namespace orvane::logging
