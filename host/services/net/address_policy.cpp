#include "net/address_policy.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace orvane::net {
namespace {

AddressClass classify_v4(std::uint32_t a) {  // host byte order
  const auto in = [a](std::uint32_t net, int bits) {
    const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
    return (a & mask) == net;
  };
  if (in(0x00000000, 8)) return AddressClass::Unspecified;
  if (in(0x7F000000, 8)) return AddressClass::Loopback;
  if (in(0x0A000000, 8) || in(0xAC100000, 12) || in(0xC0A80000, 16) || in(0x64400000, 10)) {
    return AddressClass::Private;
  }
  if (in(0xA9FE0000, 16)) return AddressClass::LinkLocal;
  // IETF protocol assignments (192.0.0.0/24) and the benchmarking networks (198.18.0.0/15) are
  // never the address of a public web server.
  if (in(0xC0000000, 24) || in(0xC6120000, 15)) return AddressClass::Reserved;
  if (in(0xE0000000, 4)) return AddressClass::Multicast;
  if (in(0xF0000000, 4)) return AddressClass::Reserved;  // includes 255.255.255.255
  return AddressClass::Public;
}

std::uint32_t v4_at(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

AddressClass classify_v6(const std::array<std::uint8_t, 16>& b) {
  static constexpr std::array<std::uint8_t, 16> zero{};
  const auto prefix_zero = [&b](int n) { return std::memcmp(b.data(), zero.data(), n) == 0; };

  if (b == zero) return AddressClass::Unspecified;
  if (prefix_zero(15) && b[15] == 1) return AddressClass::Loopback;
  // ::ffff:a.b.c.d (mapped), ::ffff:0:a.b.c.d (translated, for stateless IPv4/IPv6 translators) and
  // ::a.b.c.d (the old compatible form) reach the IPv4 address.
  if (prefix_zero(10) && b[10] == 0xFF && b[11] == 0xFF) return classify_v4(v4_at(&b[12]));
  if (prefix_zero(8) && b[8] == 0xFF && b[9] == 0xFF && b[10] == 0 && b[11] == 0) return classify_v4(v4_at(&b[12]));
  if (prefix_zero(12)) return classify_v4(v4_at(&b[12]));
  // 64:ff9b::a.b.c.d: a NAT64 gateway would connect to the embedded IPv4 address.
  static constexpr std::array<std::uint8_t, 12> nat64{0x00, 0x64, 0xff, 0x9b};
  if (std::memcmp(b.data(), nat64.data(), 12) == 0) return classify_v4(v4_at(&b[12]));
  // 64:ff9b:1::/48 is for translators inside one network: whatever it carries, it is local.
  static constexpr std::array<std::uint8_t, 6> local_nat64{0x00, 0x64, 0xff, 0x9b, 0x00, 0x01};
  if (std::memcmp(b.data(), local_nat64.data(), local_nat64.size()) == 0) return AddressClass::Private;
  // 2002:a.b.c.d::/48: 6to4 relays to the embedded IPv4 address.
  if (b[0] == 0x20 && b[1] == 0x02) {
    const AddressClass inner = classify_v4(v4_at(&b[2]));
    if (inner != AddressClass::Public) return inner;
  }
  if (b[0] == 0xFF) return AddressClass::Multicast;
  if ((b[0] & 0xFE) == 0xFC) return AddressClass::UniqueLocal;
  if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) return AddressClass::LinkLocal;
  if (b[0] == 0xFE && (b[1] & 0xC0) == 0xC0) return AddressClass::Private;  // deprecated site-local
  return AddressClass::Public;
}

}  // namespace

AddressClass classify_address(std::string_view numeric_ip) {
  std::string text(numeric_ip);
  if (const auto scope = text.find('%'); scope != std::string::npos) text.resize(scope);
  if (text.size() > 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);

  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return classify_v4(ntohl(v4.s_addr));
  std::array<std::uint8_t, 16> v6{};
  if (inet_pton(AF_INET6, text.c_str(), v6.data()) == 1) return classify_v6(v6);
  return AddressClass::Reserved;
}

AddressClass classify_address(const sockaddr* address) {
  if (address == nullptr) return AddressClass::Reserved;
  if (address->sa_family == AF_INET) {
    sockaddr_in in{};
    std::memcpy(&in, address, sizeof in);
    return classify_v4(ntohl(in.sin_addr.s_addr));
  }
  if (address->sa_family == AF_INET6) {
    sockaddr_in6 in6{};
    std::memcpy(&in6, address, sizeof in6);
    std::array<std::uint8_t, 16> b{};
    std::memcpy(b.data(), &in6.sin6_addr, 16);
    return classify_v6(b);
  }
  return AddressClass::Reserved;
}

bool address_allowed(AddressClass cls, bool allow_loopback) {
  return cls == AddressClass::Public || (allow_loopback && cls == AddressClass::Loopback);
}

std::string_view address_class_name(AddressClass cls) {
  switch (cls) {
    case AddressClass::Public: return "public";
    case AddressClass::Loopback: return "loopback";
    case AddressClass::Private: return "private";
    case AddressClass::LinkLocal: return "link-local";
    case AddressClass::UniqueLocal: return "unique-local";
    case AddressClass::Multicast: return "multicast";
    case AddressClass::Unspecified: return "unspecified";
    case AddressClass::Reserved: return "reserved";
  }
  return "reserved";
}

std::string address_text(const sockaddr* address) {
  char buffer[INET6_ADDRSTRLEN] = {};
  if (address == nullptr) return {};
  if (address->sa_family == AF_INET) {
    sockaddr_in in{};
    std::memcpy(&in, address, sizeof in);
    if (inet_ntop(AF_INET, &in.sin_addr, buffer, sizeof buffer) != nullptr) return buffer;
  } else if (address->sa_family == AF_INET6) {
    sockaddr_in6 in6{};
    std::memcpy(&in6, address, sizeof in6);
    if (inet_ntop(AF_INET6, &in6.sin6_addr, buffer, sizeof buffer) != nullptr) return buffer;
  }
  return {};
}

}  // namespace orvane::net
