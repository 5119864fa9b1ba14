/*
 * Checks the network test against hand-built interface lists, then against the machine's real one.
 * A table of cases is turned into linked ifaddrs entries by a fake that owns their storage, and
 * hasUsableInterface judges the resulting list. The last test runs the same function on getifaddrs
 * output and expects hasNetworkConnection to agree, so it passes whether or not the machine is
 * online.
 */
#include "engine/platform/network.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <deque>

namespace {

// Builds a getifaddrs-style list from a few interfaces.
class FakeInterfaces {
 public:
  // A null address leaves ifa_addr null, which getifaddrs also does for an interface without one.
  void add(const char* name, unsigned flags, const char* address) {
    ifaddrs& ifa = entries_.emplace_back();
    ifa.ifa_name = const_cast<char*>(name);
    ifa.ifa_flags = flags;
    if (address) {
      sockaddr_storage& storage = addresses_.emplace_back();
      // inet_pton writes only the address bytes and returns 1 on success, so the family is set by
      // whichever parse succeeds; "packet" fails both and becomes AF_PACKET.
      if (inet_pton(AF_INET, address, &reinterpret_cast<sockaddr_in&>(storage).sin_addr) == 1) {
        storage.ss_family = AF_INET;
      } else if (inet_pton(AF_INET6, address, &reinterpret_cast<sockaddr_in6&>(storage).sin6_addr) == 1) {
        storage.ss_family = AF_INET6;
      } else {
        storage.ss_family = AF_PACKET;  // a link-layer entry, as getifaddrs lists for every interface
      }
      ifa.ifa_addr = reinterpret_cast<sockaddr*>(&storage);
    }
    // Relinks from the front after each add; the newest entry keeps its null ifa_next, which ends
    // the list.
    for (size_t i = 0; i + 1 < entries_.size(); ++i) entries_[i].ifa_next = &entries_[i + 1];
  }
  const ifaddrs* list() const { return entries_.empty() ? nullptr : &entries_.front(); }

 private:
  std::deque<ifaddrs> entries_;  // a deque keeps the addresses that ifa_next points at
  std::deque<sockaddr_storage> addresses_;
};

// Both flags are needed: the "interface down" and "up but no carrier" cases drop one each and
// expect false.
constexpr unsigned kUp = IFF_UP | IFF_RUNNING;

TEST(NetworkTest, AnUpRunningNonLoopbackInterfaceWithARoutableAddressCounts) {
  struct Iface {
    const char* name;
    unsigned flags;
    const char* address;
  };
  struct Case {
    const char* what;
    std::vector<Iface> ifaces;
    bool connected;
  };
  const Case cases[] = {
      {"no interfaces", {}, false},
      {"loopback only", {{"lo", kUp | IFF_LOOPBACK, "127.0.0.1"}, {"lo", kUp | IFF_LOOPBACK, "::1"}}, false},
      {"wired IPv4", {{"lo", kUp | IFF_LOOPBACK, "127.0.0.1"}, {"eth0", kUp, "192.168.1.20"}}, true},
      {"global IPv6 only", {{"wlan0", kUp, "2001:db8::5"}}, true},
      {"interface down", {{"eth0", IFF_RUNNING, "192.168.1.20"}}, false},
      {"up but no carrier", {{"eth0", IFF_UP, "192.168.1.20"}}, false},
      {"link-layer entry only", {{"eth0", kUp, "packet"}}, false},
      {"no address at all", {{"eth0", kUp, nullptr}}, false},
      {"IPv6 link-local only", {{"eth0", kUp, "fe80::1"}}, false},
      {"IPv4 link-local only", {{"eth0", kUp, "169.254.3.4"}}, false},
      {"link-local then a real one", {{"eth0", kUp, "fe80::1"}, {"eth0", kUp, "10.0.0.2"}}, true},
  };
  for (const auto& c : cases) {
    FakeInterfaces fake;
    for (const auto& i : c.ifaces) fake.add(i.name, i.flags, i.address);
    EXPECT_EQ(eng::hasUsableInterface(fake.list()), c.connected) << c.what;
  }
}

// The machine check reads the machine's own interfaces and decides on them as above.
TEST(NetworkTest, TheMachineCheckDecidesOnTheMachinesInterfaces) {
  ifaddrs* list = nullptr;
  ASSERT_EQ(getifaddrs(&list), 0);
  // Decided before freeifaddrs, since the list's entries and addresses are gone after it.
  bool expected = eng::hasUsableInterface(list);
  freeifaddrs(list);
  EXPECT_EQ(eng::hasNetworkConnection(), expected);
}

}  // namespace
