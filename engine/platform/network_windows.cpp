// The network check on Windows: the adapters GetAdaptersAddresses lists.
#include "engine/platform/network.h"

#include "engine/platform/windows_text.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <vector>

#include "engine/core/log.h"

namespace eng {

bool hasUsableAdapter(const IP_ADAPTER_ADDRESSES* list) {
  for (const IP_ADAPTER_ADDRESSES* a = list; a; a = a->Next) {
    if (a->OperStatus != IfOperStatusUp || a->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
    for (const IP_ADAPTER_UNICAST_ADDRESS* u = a->FirstUnicastAddress; u; u = u->Next)
      if (isRoutableAddress(u->Address.lpSockaddr)) return true;
  }
  return false;
}

bool hasNetworkConnection() {
  constexpr ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  ULONG result = ERROR_BUFFER_OVERFLOW;
  // The list can grow between the two calls: a few tries with the size the system asks for.
  for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    result = ::GetAdaptersAddresses(AF_UNSPEC, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  if (result == ERROR_NO_DATA) return false;
  if (result != NO_ERROR) {
    log::error("cannot list the network adapters: " + windows::systemMessage(result));
    return false;
  }
  return hasUsableAdapter(reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()));
}

}  // namespace eng
