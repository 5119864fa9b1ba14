// The network check on Windows: an adapter that is up, not the loopback, with an address that can
// reach a server; decided on GetAdaptersAddresses's list.

#include "engine/platform/network.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// Builds a GetAdaptersAddresses-style list, one address an adapter.
class FakeAdapters {
 public:
  // Address text must be valid IPv4 or IPv6, because anything else leaves the family at zero with
  // no fallback. A null address adds no unicast node, so FirstUnicastAddress stays null as in the
  // "no address" case.
  void add(IF_OPER_STATUS status, IFTYPE type, const char* address) {
    IP_ADAPTER_ADDRESSES& a = adapters_.emplace_back();
    a.OperStatus = status;
    a.IfType = type;
    if (address) {
      sockaddr_storage& storage = addresses_.emplace_back();
      if (inet_pton(AF_INET, address, &reinterpret_cast<sockaddr_in&>(storage).sin_addr) == 1) {
        storage.ss_family = AF_INET;
      } else if (inet_pton(AF_INET6, address, &reinterpret_cast<sockaddr_in6&>(storage).sin6_addr) == 1) {
        storage.ss_family = AF_INET6;
      }
      IP_ADAPTER_UNICAST_ADDRESS& u = unicast_.emplace_back();
      u.Address.lpSockaddr = reinterpret_cast<sockaddr*>(&storage);
      u.Address.iSockaddrLength = sizeof storage;
      a.FirstUnicastAddress = &u;
    }
    // Joins neighbours again after each add; with three adapters it sets two links and the third
    // keeps a null Next.
    for (std::size_t i = 0; i + 1 < adapters_.size(); ++i) adapters_[i].Next = &adapters_[i + 1];
  }
  const IP_ADAPTER_ADDRESSES* list() const { return adapters_.empty() ? nullptr : &adapters_.front(); }

 private:
  std::deque<IP_ADAPTER_ADDRESSES> adapters_;  // a deque keeps what Next points at
  // Deques here too, since FirstUnicastAddress and lpSockaddr point into these two and growth at
  // the end must not move their elements.
  std::deque<IP_ADAPTER_UNICAST_ADDRESS> unicast_;
  std::deque<sockaddr_storage> addresses_;
};

TEST(WindowsNetworkTest, AnUpAdapterOtherThanLoopbackWithARoutableAddressCounts) {
  struct Adapter {
    IF_OPER_STATUS status;
    IFTYPE type;
    const char* address;
  };
  struct Case {
    const char* what;
    std::vector<Adapter> adapters;
    bool connected;
  };
  const Case cases[] = {
      {"no adapters", {}, false},
      {"loopback only", {{IfOperStatusUp, IF_TYPE_SOFTWARE_LOOPBACK, "127.0.0.1"}}, false},
      {"wired IPv4", {{IfOperStatusUp, IF_TYPE_SOFTWARE_LOOPBACK, "::1"}, {IfOperStatusUp, IF_TYPE_ETHERNET_CSMACD, "192.168.1.20"}}, true},
      {"wireless, global IPv6 only", {{IfOperStatusUp, IF_TYPE_IEEE80211, "2001:db8::5"}}, true},
      {"cable out", {{IfOperStatusDown, IF_TYPE_ETHERNET_CSMACD, "192.168.1.20"}}, false},
      {"no address", {{IfOperStatusUp, IF_TYPE_ETHERNET_CSMACD, nullptr}}, false},
      {"link-local only", {{IfOperStatusUp, IF_TYPE_ETHERNET_CSMACD, "169.254.3.4"}, {IfOperStatusUp, IF_TYPE_IEEE80211, "fe80::1"}}, false},
  };
  for (const auto& c : cases) {
    FakeAdapters fake;
    for (const auto& a : c.adapters) fake.add(a.status, a.type, a.address);
    // The list points into the fake's own storage, so it is read while the fake is still in scope.
    EXPECT_EQ(eng::hasUsableAdapter(fake.list()), c.connected) << c.what;
  }
}

// The machine check reads the machine's own adapters and decides on them as above.
TEST(WindowsNetworkTest, TheMachineCheckDecidesOnTheMachinesAdapters) {
  // Goes in as the buffer's capacity. If 64 KiB were too small, the call would return
  // ERROR_BUFFER_OVERFLOW and the assertion below would stop the test.
  ULONG size = 64 * 1024;
  std::vector<unsigned char> buffer(size);
  // The adapters and the addresses they point to all lie inside this buffer, so it has to outlive
  // each use of the list.
  auto* list = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
  ULONG result = GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST, nullptr, list, &size);
  // ERROR_NO_DATA means no addresses were found, a valid state for a machine without a network, so
  // it does not fail the test.
  ASSERT_TRUE(result == NO_ERROR || result == ERROR_NO_DATA) << result;
  // The && keeps the list from being read unless the call filled it; with ERROR_NO_DATA the
  // expected answer is simply false.
  EXPECT_EQ(eng::hasNetworkConnection(), result == NO_ERROR && eng::hasUsableAdapter(list));
}

}  // namespace
