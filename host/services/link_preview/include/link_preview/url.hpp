#pragma once
// URLs as browsers read them: parsing of absolute URLs and resolution of references against a base,
// with the serialization a web page would see (`new URL(text, base).href`).
//
// This covers what link cards need and is checked against Node's URL in the tests: special schemes
// (http, https, ws, wss, ftp, file) with host normalisation (lower case, internationalised names in
// their ASCII form through IDNA, IPv4 numbers in all their spellings, IPv6 compressed), default
// ports dropped, backslashes read as slashes, dot segments removed, and percent-encoding of paths,
// queries, fragments and user information; other schemes with an authority or an opaque path
// ("mailto:", "data:", "javascript:"). libcurl's URL API checks and normalises hosts and IP literals.
// Not covered: Windows drive letters in file URLs, and the rare hosts that IDNA2008 refuses but
// browsers accept (such URLs fail to parse here).

#include <optional>
#include <string>
#include <string_view>

namespace orvane::link_preview {

class Url {
 public:
  // An absolute URL, or none when the text does not parse.
  static std::optional<Url> parse(std::string_view text);
  // A reference (absolute, scheme-relative, path-absolute, relative, query- or fragment-only)
  // resolved against `base`, or none.
  static std::optional<Url> parse(std::string_view text, const Url& base);

  const std::string& href() const { return m_href; }
  const std::string& scheme() const { return m_scheme; }  // lower case, without ':'
  const std::string& host() const { return m_host; }      // serialized; "" when there is none
  const std::string& path() const { return m_path; }
  bool special() const;

  // Gives a hierarchical URL with an empty path ("foo://host") the path "/".
  void ensure_path();

 private:
  void serialize();

  std::string m_scheme;
  std::string m_username;
  std::string m_password;
  std::string m_host;
  bool m_has_authority = false;
  std::optional<int> m_port;
  std::string m_path;
  bool m_opaque_path = false;
  std::optional<std::string> m_query;
  std::optional<std::string> m_fragment;
  std::string m_href;
};

}  // namespace orvane::link_preview
