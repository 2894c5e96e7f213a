#pragma once
// The Content-Security-Policy that every page of the app is served with. One table in
// content_policy.cpp says which sources each kind of content may come from; a later area that needs
// another source (a worker from a blob, a WebAssembly module, an embedded page) adds it there.

#include <string>
#include <string_view>
#include <vector>

namespace orvane::shell {

// What the policy needs from this build.
struct PagePolicySources {
  // "'sha256-…'" of each inline script of the app's pages (the asset table computes them).
  std::vector<std::string> inline_script_hashes;
  // The platform's API lines as origins ("https://api.example.com", "http://127.0.0.1:18080"): the
  // page calls them, shows their images and frames their agreement pages.
  std::vector<std::string> platform_origins;
  // Where the chat service connects ("wss://chat.example.com", the stand-in's "ws://127.0.0.1:18080").
  std::vector<std::string> chat_origins;
  // The weather widget service and its icons (the weather mini program reads and shows them).
  std::vector<std::string> weather_origins;
  // Further origins frames may show besides https pages (a development build's loopback web entry).
  std::vector<std::string> frame_origins;
};

// The policy text for the app's pages. Sources that are not plain origins (see is_policy_origin)
// and hashes that are not in hash-source form are left out, so nothing configured can widen or end a
// directive.
std::string content_security_policy(const PagePolicySources& sources);

// "scheme://host[:port]" with scheme http, https, ws or wss and a host of letters, digits, dots,
// hyphens, or an IPv6 literal in brackets; an optional leading "*." for subdomains. Nothing else.
bool is_policy_origin(std::string_view origin);

// "'sha256-<Base64>'" (also sha384 and sha512).
bool is_policy_hash(std::string_view hash);

}  // namespace orvane::shell
