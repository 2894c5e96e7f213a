#include "shell/content_policy.hpp"

#include <array>
#include <cctype>

namespace orvane::shell {

namespace {

// Sources that come from the build rather than from the table.
enum Group : unsigned {
  kFixedOnly = 0,
  kInlineScripts = 1U << 0,
  kPlatform = 1U << 1,
  kChat = 1U << 2,
  kWeather = 1U << 3,
  kFrame = 1U << 4,
};

struct Directive {
  std::string_view name;
  std::string_view fixed;  // blank-separated sources that always apply
  unsigned groups;
};

// Scripts come from the app alone: its own files and the hashed inline scripts of its pages. There
// is no 'unsafe-eval' (the animation players the app uses are chosen to need none; a WebAssembly
// module would add 'wasm-unsafe-eval' here). The gift animation player parses its files with generated
// code in a worker the page starts from a blob URL, hence "worker-src 'self' blob:". Server HTML is shown in sandboxed frames built from `srcdoc`
// (about:srcdoc), and the sign-in view frames the platform's agreement pages. Mini programs embed web
// pages the platform lists at run time, so frames may show any https page: such a frame is sandboxed
// with its own origin, gets no bridge, and the host refuses its navigation to the app.
constexpr std::array kDirectives{
    Directive{"default-src", "'self'", kFixedOnly},
    Directive{"script-src", "'self'", kInlineScripts},
    Directive{"style-src", "'self' 'unsafe-inline'", kFixedOnly},
    Directive{"img-src", "'self' data: blob:", kPlatform | kWeather},
    Directive{"media-src", "'self' data: blob:", kPlatform},
    Directive{"font-src", "'self' data:", kFixedOnly},
    Directive{"connect-src", "'self'", kPlatform | kChat | kWeather},
    Directive{"frame-src", "'self' about: https:", kPlatform | kFrame},
    Directive{"worker-src", "'self' blob:", kFixedOnly},
    Directive{"object-src", "'none'", kFixedOnly},
    Directive{"base-uri", "'self'", kFixedOnly},
    Directive{"form-action", "'none'", kFixedOnly},
    Directive{"frame-ancestors", "'self'", kFixedOnly},
};

bool host_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-';
}

void append_unique(std::string& out, std::vector<std::string>& seen, std::string_view source) {
  for (const auto& s : seen) {
    if (s == source) return;
  }
  seen.emplace_back(source);
  out += ' ';
  out += source;
}

}  // namespace

bool is_policy_origin(std::string_view origin) {
  std::string_view rest;
  for (std::string_view scheme : {"http://", "https://", "ws://", "wss://"}) {
    if (origin.starts_with(scheme)) {
      rest = origin.substr(scheme.size());
      break;
    }
  }
  if (rest.empty()) return false;
  if (rest.starts_with("*.")) rest.remove_prefix(2);
  std::string_view host = rest;
  std::string_view port;
  if (rest.starts_with('[')) {
    auto close = rest.find(']');
    if (close == std::string_view::npos || close < 3) return false;
    for (char c : rest.substr(1, close - 1)) {
      if (std::isxdigit(static_cast<unsigned char>(c)) == 0 && c != ':' && c != '.') return false;
    }
    host = rest.substr(0, close + 1);
    if (close + 1 < rest.size()) {
      if (rest[close + 1] != ':') return false;
      port = rest.substr(close + 2);
      if (port.empty()) return false;
    }
  } else {
    auto colon = rest.find(':');
    if (colon != std::string_view::npos) {
      host = rest.substr(0, colon);
      port = rest.substr(colon + 1);
      if (port.empty()) return false;
    }
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    for (char c : host) {
      if (!host_char(c)) return false;
    }
  }
  if (port.size() > 5) return false;
  for (char c : port) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  }
  return true;
}

bool is_policy_hash(std::string_view hash) {
  if (hash.size() < 4 || hash.front() != '\'' || hash.back() != '\'') return false;
  std::string_view inner = hash.substr(1, hash.size() - 2);
  std::string_view digest;
  for (std::string_view algorithm : {"sha256-", "sha384-", "sha512-"}) {
    if (inner.starts_with(algorithm)) digest = inner.substr(algorithm.size());
  }
  if (digest.empty()) return false;
  for (char c : digest) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '+' && c != '/' && c != '=') return false;
  }
  return true;
}

std::string content_security_policy(const PagePolicySources& sources) {
  std::string policy;
  for (const auto& directive : kDirectives) {
    if (!policy.empty()) policy += "; ";
    policy += directive.name;
    std::vector<std::string> seen;
    std::string_view fixed = directive.fixed;
    while (!fixed.empty()) {
      auto space = fixed.find(' ');
      append_unique(policy, seen, fixed.substr(0, space));
      if (space == std::string_view::npos) break;
      fixed.remove_prefix(space + 1);
    }
    if (directive.groups & kInlineScripts) {
      for (const auto& hash : sources.inline_script_hashes) {
        if (is_policy_hash(hash)) append_unique(policy, seen, hash);
      }
    }
    if (directive.groups & kPlatform) {
      for (const auto& origin : sources.platform_origins) {
        if (is_policy_origin(origin)) append_unique(policy, seen, origin);
      }
    }
    if (directive.groups & kChat) {
      for (const auto& origin : sources.chat_origins) {
        if (is_policy_origin(origin)) append_unique(policy, seen, origin);
      }
    }
    if (directive.groups & kWeather) {
      for (const auto& origin : sources.weather_origins) {
        if (is_policy_origin(origin)) append_unique(policy, seen, origin);
      }
    }
    if (directive.groups & kFrame) {
      for (const auto& origin : sources.frame_origins) {
        if (is_policy_origin(origin)) append_unique(policy, seen, origin);
      }
    }
  }
  return policy;
}

}  // namespace orvane::shell
