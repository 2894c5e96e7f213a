#include "link_preview/url.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <idn2.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

namespace orvane::link_preview {
namespace {

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

int default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return -1;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Leading and trailing C0 controls and spaces go; tabs and line breaks go everywhere.
std::string preprocess(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  return out;
}

enum class EncodeSet { C0, Fragment, Query, SpecialQuery, Path, Userinfo };

bool needs_encoding(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;
  const auto in = [c](std::string_view chars) { return chars.find(static_cast<char>(c)) != std::string_view::npos; };
  switch (set) {
    case EncodeSet::C0: return false;
    case EncodeSet::Fragment: return in(" \"<>`");
    case EncodeSet::Query: return in(" \"#<>");
    case EncodeSet::SpecialQuery: return in(" \"#<>'");
    case EncodeSet::Path: return in(" \"#<>?`{}");
    case EncodeSet::Userinfo: return in(" \"#<>?`{}/:;=@[\\]^|");
  }
  return false;
}

std::string encode(std::string_view text, EncodeSet set) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (needs_encoding(c, set)) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The scheme of an absolute URL text ("http" of "HTTP://a"), with the position of its colon.
std::optional<std::string> scheme_of(std::string_view text, std::size_t& colon) {
  if (text.empty() || std::isalpha(static_cast<unsigned char>(text[0])) == 0) return std::nullopt;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ':') {
      colon = i;
      return ascii_lower(text.substr(0, i));
    }
    if (std::isalnum(c) == 0 && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  return std::nullopt;
}

struct CurluDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// libcurl's URL API reads IP literals the way browsers do (IPv4 in decimal, octal, hex and short
// forms; IPv6 compressed); we take its normalised host back.
std::optional<std::string> curl_normalised_host(const std::string& host) {
  std::unique_ptr<CURLU, CurluDeleter> u(curl_url());
  if (!u) return std::nullopt;
  const std::string probe = "http://" + host + "/";
  if (curl_url_set(u.get(), CURLUPART_URL, probe.c_str(), 0) != CURLUE_OK) return std::nullopt;
  char* out = nullptr;
  if (curl_url_get(u.get(), CURLUPART_HOST, &out, 0) != CURLUE_OK || out == nullptr) return std::nullopt;
  std::string result(out);
  curl_free(out);
  return result;
}

// Eight lower-case hex pieces with the first longest run of two or more zero pieces compressed,
// and no dotted IPv4 tail (browsers write ::ffff:7f00:1, not ::ffff:127.0.0.1).
std::string serialize_ipv6(const unsigned char* bytes) {
  unsigned pieces[8];
  for (int i = 0; i < 8; ++i) pieces[i] = (unsigned{bytes[2 * i]} << 8) | bytes[2 * i + 1];
  int best = -1, best_len = 1;
  for (int i = 0; i < 8;) {
    if (pieces[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && pieces[j] == 0) ++j;
    if (j - i > best_len) {
      best = i;
      best_len = j - i;
    }
    i = j;
  }
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 8; ++i) {
    if (i == best) {
      out += i == 0 ? "::" : ":";
      i += best_len - 1;
      continue;
    }
    std::string piece;
    unsigned v = pieces[i];
    do {
      piece.insert(piece.begin(), hex[v & 15]);
      v >>= 4;
    } while (v != 0);
    out += piece;
    if (i != 7) out += ':';
  }
  return out;
}

bool ends_in_a_number(std::string_view host) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  const auto dot = host.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? host : host.substr(dot + 1);
  if (last.empty()) return false;
  if (std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
  if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X')) {
    return std::all_of(last.begin() + 2, last.end(), [](char c) { return hex_value(c) >= 0; });
  }
  return false;
}

std::optional<std::string> parse_special_host(std::string_view raw) {
  if (raw.empty()) return std::nullopt;
  if (raw.front() == '[') {
    if (raw.back() != ']') return std::nullopt;
    std::string inner(raw.substr(1, raw.size() - 2));
    unsigned char buf[16];
    if (inet_pton(AF_INET6, inner.c_str(), buf) != 1) return std::nullopt;
    return "[" + serialize_ipv6(buf) + "]";
  }
  std::string host = percent_decode(raw);
  const bool ascii = std::all_of(host.begin(), host.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    host = ascii_lower(host);
  } else {
    char* out = nullptr;
    if (idn2_to_ascii_8z(host.c_str(), &out, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT) != IDN2_OK || out == nullptr) {
      return std::nullopt;
    }
    host = out;
    idn2_free(out);
    host = ascii_lower(host);
  }
  if (host.empty()) return std::nullopt;
  for (const char ch : host) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F || std::string_view("#%/:<>?@[\\]^|").find(ch) != std::string_view::npos) {
      return std::nullopt;
    }
  }
  if (ends_in_a_number(host)) {
    // An IPv4 address may end in one dot ("192.168.0.1.").
    if (host.back() == '.') host.pop_back();
    const auto normalised = curl_normalised_host(host);
    in_addr v4{};
    if (!normalised || inet_pton(AF_INET, normalised->c_str(), &v4) != 1) return std::nullopt;
    return normalised;
  }
  return host;
}

bool single_dot(std::string_view s) { return s == "." || ascii_lower(s) == "%2e"; }
bool double_dot(std::string_view s) {
  const std::string l = ascii_lower(s);
  return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// A hierarchical path with its dot segments removed and each segment percent-encoded.
std::string normalise_path(std::string_view raw, bool special) {
  std::string text(raw);
  if (special) std::replace(text.begin(), text.end(), '\\', '/');
  if (text.empty()) return special ? "/" : "";
  std::vector<std::string> segments;
  std::size_t start = text.front() == '/' ? 1 : 0;
  for (;;) {
    const std::size_t slash = text.find('/', start);
    const std::string_view segment =
        std::string_view(text).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const bool last = slash == std::string::npos;
    if (double_dot(segment)) {
      if (!segments.empty()) segments.pop_back();
      if (last) segments.emplace_back();
    } else if (single_dot(segment)) {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(encode(segment, EncodeSet::Path));
    }
    if (last) break;
    start = slash + 1;
  }
  std::string out;
  for (const auto& s : segments) out += "/" + s;
  if (out.empty() && special) out = "/";
  return out;
}

bool is_slash(char c, bool special) { return c == '/' || (special && c == '\\'); }

}  // namespace

bool Url::special() const { return is_special_scheme(m_scheme); }

void Url::ensure_path() {
  if (m_opaque_path || !m_path.empty()) return;
  m_path = "/";
  serialize();
}

std::optional<Url> Url::parse(std::string_view input) {
  const std::string text = preprocess(input);
  std::size_t colon = 0;
  const auto scheme = scheme_of(text, colon);
  if (!scheme) return std::nullopt;

  Url url;
  url.m_scheme = *scheme;
  const bool special = url.special();
  std::string_view rest = std::string_view(text).substr(colon + 1);

  // Fragment and query come off first; what is left is authority and path.
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    url.m_fragment = encode(rest.substr(hash + 1), EncodeSet::Fragment);
    rest = rest.substr(0, hash);
  }
  std::optional<std::string_view> query;
  if (const auto q = rest.find('?'); q != std::string_view::npos) {
    query = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }

  const bool file = url.m_scheme == "file";
  bool authority = false;
  if (special && !file) {
    while (!rest.empty() && is_slash(rest.front(), true)) rest.remove_prefix(1);
    authority = true;
  } else if (rest.size() >= 2 && is_slash(rest[0], special) && is_slash(rest[1], special)) {
    rest.remove_prefix(2);
    authority = true;
  }

  if (authority) {
    std::size_t end = 0;
    while (end < rest.size() && !is_slash(rest[end], special)) ++end;
    std::string_view auth = rest.substr(0, end);
    rest = rest.substr(end);
    url.m_has_authority = true;

    if (file) {
      std::string host = ascii_lower(percent_decode(auth));
      if (host == "localhost") host.clear();
      if (!host.empty()) {
        const auto parsed = parse_special_host(host);
        if (!parsed) return std::nullopt;
        host = *parsed;
      }
      url.m_host = host;
    } else {
      if (const auto at = auth.rfind('@'); at != std::string_view::npos) {
        const std::string_view userinfo = auth.substr(0, at);
        const auto sep = userinfo.find(':');
        url.m_username = encode(userinfo.substr(0, sep), EncodeSet::Userinfo);
        if (sep != std::string_view::npos) url.m_password = encode(userinfo.substr(sep + 1), EncodeSet::Userinfo);
        auth = auth.substr(at + 1);
      }
      std::string_view host = auth;
      std::optional<std::string_view> port;
      const std::size_t search_from = (!auth.empty() && auth.front() == '[') ? auth.find(']') : 0;
      if (search_from == std::string_view::npos) return std::nullopt;
      if (const auto pc = auth.find(':', search_from); pc != std::string_view::npos) {
        host = auth.substr(0, pc);
        port = auth.substr(pc + 1);
      }
      if (port && !port->empty()) {
        if (!std::all_of(port->begin(), port->end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
        long value = 0;
        for (const char c : *port) {
          value = value * 10 + (c - '0');
          if (value > 65535) return std::nullopt;
        }
        if (value != default_port(url.m_scheme)) url.m_port = static_cast<int>(value);
      }
      if (special) {
        const auto parsed = parse_special_host(host);
        if (!parsed) return std::nullopt;
        url.m_host = *parsed;
      } else {
        for (const char c : host) {
          if (c == ' ' || c == '#' || c == '/' || c == '<' || c == '>' || c == '?' || c == '@' || c == '\\' ||
              c == '^' || c == '|' || (c == '[' && host.front() != '[')) {
            return std::nullopt;
          }
        }
        url.m_host = encode(host, EncodeSet::C0);
      }
      if (url.m_host.empty() && (!url.m_username.empty() || !url.m_password.empty() || url.m_port)) {
        return std::nullopt;
      }
    }
    url.m_path = normalise_path(rest, special);
  } else if (special) {  // file: without an authority
    url.m_has_authority = true;
    url.m_path = normalise_path(rest, true);
  } else if (!rest.empty() && rest.front() == '/') {
    url.m_path = normalise_path(rest, false);
  } else {
    url.m_opaque_path = true;
    url.m_path = encode(rest, EncodeSet::C0);
  }

  if (query) url.m_query = encode(*query, special ? EncodeSet::SpecialQuery : EncodeSet::Query);
  url.serialize();
  return url;
}

std::optional<Url> Url::parse(std::string_view input, const Url& base) {
  const std::string ref = preprocess(input);
  const bool special = base.special();

  std::size_t colon = 0;
  if (const auto scheme = scheme_of(ref, colon)) {
    // "http:page" against an http base is a relative reference in browsers.
    const std::string_view rest = std::string_view(ref).substr(colon + 1);
    if (special && *scheme == base.m_scheme && (rest.empty() || !is_slash(rest.front(), true))) {
      return parse(rest, base);
    }
    return parse(ref);
  }

  std::string without_fragment = base.m_href.substr(0, base.m_href.find('#'));
  if (base.m_opaque_path) {
    if (!ref.empty() && ref.front() == '#') return parse(without_fragment + ref);
    return std::nullopt;
  }

  std::string prefix = base.m_scheme + ":";
  if (base.m_has_authority) {
    prefix += "//";
    if (!base.m_username.empty() || !base.m_password.empty()) {
      prefix += base.m_username;
      if (!base.m_password.empty()) prefix += ":" + base.m_password;
      prefix += "@";
    }
    prefix += base.m_host;
    if (base.m_port) prefix += ":" + std::to_string(*base.m_port);
  }

  if (ref.size() >= 2 && is_slash(ref[0], special) && is_slash(ref[1], special)) {
    return parse(base.m_scheme + ":" + ref);
  }
  if (!ref.empty() && is_slash(ref[0], special)) return parse(prefix + ref);
  if (ref.empty()) return parse(without_fragment);
  const std::string query = base.m_query ? "?" + *base.m_query : "";
  if (ref.front() == '?') return parse(prefix + base.m_path + ref);
  if (ref.front() == '#') return parse(prefix + base.m_path + query + ref);

  std::string directory = base.m_path.substr(0, base.m_path.rfind('/') == std::string::npos ? 0 : base.m_path.rfind('/') + 1);
  if (directory.empty() && base.m_has_authority) directory = "/";
  return parse(prefix + directory + ref);
}

void Url::serialize() {
  std::string out = m_scheme + ":";
  if (m_has_authority) {
    out += "//";
    if (!m_username.empty() || !m_password.empty()) {
      out += m_username;
      if (!m_password.empty()) out += ":" + m_password;
      out += "@";
    }
    out += m_host;
    if (m_port) out += ":" + std::to_string(*m_port);
  } else if (!m_opaque_path && m_path.size() >= 2 && m_path[0] == '/' && m_path[1] == '/') {
    out += "/.";
  }
  out += m_path;
  if (m_query) out += "?" + *m_query;
  if (m_fragment) out += "#" + *m_fragment;
  m_href = std::move(out);
}

}  // namespace orvane::link_preview
