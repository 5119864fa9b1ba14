// Which address can reach a server, the same rule on every system.
#include "engine/platform/network.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#endif

#include <cstdint>

namespace eng {

bool isRoutableAddress(const sockaddr* address) {
  if (!address) return false;
  if (address->sa_family == AF_INET) {
    auto* in = reinterpret_cast<const sockaddr_in*>(address);
    std::uint32_t a = ntohl(in->sin_addr.s_addr);
    return a != 0 && (a >> 16) != 0xA9FE;  // unset, or 169.254.0.0/16 link-local
  }
  if (address->sa_family == AF_INET6) {
    auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
    return !IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr) && !IN6_IS_ADDR_UNSPECIFIED(&in6->sin6_addr);
  }
  return false;
}

}  // namespace eng
