#pragma once
// Which network addresses a fetch on behalf of another user may connect to.
//
// Links and sticker URLs come from other chat users, so a fetch must never be turned against the
// user's own machine or network: loopback, private, shared (carrier-grade NAT), link-local,
// unique-local, local NAT64, multicast, unspecified and reserved addresses are refused. IPv6 forms that carry an
// IPv4 address (mapped, compatible, NAT64 well-known prefix, 6to4) are judged by that IPv4 address.
//
// The check is made on the socket address that is about to be connected (see fetch.cpp), so a DNS
// answer that changes between a lookup and the connection cannot slip past it.

#include <string>
#include <string_view>

struct sockaddr;

namespace orvane::net {

enum class AddressClass {
  Public,
  Loopback,     // 127.0.0.0/8, ::1
  Private,      // 10/8, 172.16/12, 192.168/16, 100.64/10, fec0::/10 (site-local), 64:ff9b:1::/48 (local NAT64)
  LinkLocal,    // 169.254/16, fe80::/10
  UniqueLocal,  // fc00::/7
  Multicast,    // 224/4, ff00::/8
  Unspecified,  // 0.0.0.0/8, ::
  Reserved,     // 240/4 (with the broadcast address), 192.0.0/24, 198.18/15, and anything that is not
                // IPv4 or IPv6
};

// Classifies a numeric IPv4 or IPv6 address text ("10.0.0.1", "::ffff:127.0.0.1", "fe80::1%eth0").
// A text that is not a numeric address is Reserved.
AddressClass classify_address(std::string_view numeric_ip);

// Classifies a socket address (AF_INET or AF_INET6); every other family is Reserved.
AddressClass classify_address(const sockaddr* address);

// True when a fetch may connect to an address of this class. Loopback passes only when
// `allow_loopback` is set; the other non-public classes never pass.
bool address_allowed(AddressClass cls, bool allow_loopback);

// A short lower-case name of the class, for error texts ("loopback", "private", ...).
std::string_view address_class_name(AddressClass cls);

// Whether this build lets fetches reach loopback at all (CMake option ORVANE_ALLOW_LOOPBACK_FETCH,
// on in development and test builds, off in release builds).
constexpr bool loopback_allowed_by_build() {
#if defined(ORVANE_ALLOW_LOOPBACK_FETCH) && ORVANE_ALLOW_LOOPBACK_FETCH
  return true;
#else
  return false;
#endif
}

// The numeric text of a socket address ("192.0.2.1", "2001:db8::1"), or "" for other families.
std::string address_text(const sockaddr* address);

}  // namespace orvane::net
