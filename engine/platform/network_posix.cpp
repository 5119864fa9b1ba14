// The network check on POSIX: the interfaces getifaddrs lists.
#include "engine/platform/network.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/core/log.h"

namespace eng {

// Walks the linked list from getifaddrs up to the first entry that passes both the flag test and
// isRoutableAddress; hasNetworkConnection obtains that list, asks about it and frees it.
bool hasUsableInterface(const ifaddrs* list) {
  for (const ifaddrs* ifa = list; ifa; ifa = ifa->ifa_next) {
    unsigned flags = ifa->ifa_flags;
    if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
    // An interface without an address has a null ifa_addr, which isRoutableAddress answers with
    // false.
    if (isRoutableAddress(ifa->ifa_addr)) return true;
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
