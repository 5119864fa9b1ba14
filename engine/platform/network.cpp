/*
 * Looks for the first interface that is up, running, not loopback and holds a usable IPv4 or IPv6
 * address; hasNetworkConnection fetches and frees the list, while hasUsableInterface only reads
 * it, and no traffic is sent.
 */
#include "engine/platform/network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "engine/core/log.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace eng {

bool hasUsableInterface(const ifaddrs* list) {
  for (const ifaddrs* ifa = list; ifa; ifa = ifa->ifa_next) {
    // getifaddrs may list an interface without an address, so this comes before sa_family is read.
    if (!ifa->ifa_addr) continue;
    unsigned flags = ifa->ifa_flags;
    if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
    if (ifa->ifa_addr->sa_family == AF_INET) {
      auto* in = reinterpret_cast<const sockaddr_in*>(ifa->ifa_addr);
      uint32_t a = ntohl(in->sin_addr.s_addr);
      if (a == 0 || (a >> 16) == 0xA9FE) continue;  // unset, or 169.254.0.0/16 link-local
      return true;
    }
    if (ifa->ifa_addr->sa_family == AF_INET6) {
      auto* in6 = reinterpret_cast<const sockaddr_in6*>(ifa->ifa_addr);
      if (IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr) || IN6_IS_ADDR_UNSPECIFIED(&in6->sin6_addr)) continue;
      return true;
    }
  }
  return false;
}

bool hasNetworkConnection() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    log::error(std::string("cannot list the network interfaces: ") + std::strerror(errno));
    return false;
  }
  bool connected = hasUsableInterface(list);
  freeifaddrs(list);
  return connected;
}

}  // namespace eng
