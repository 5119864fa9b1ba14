#pragma once
// Whether the machine has a network connection, as far as its interfaces tell.

struct ifaddrs;

namespace eng {

// True when an interface other than loopback is up and running with an IPv4 or IPv6 address that
// is not link-local (a link-local address alone appears on any cable and reaches no server).
bool hasNetworkConnection();

// The same decision for a given interface list (getifaddrs's), so it can be checked without the
// machine's real interfaces.
bool hasUsableInterface(const ifaddrs* list);

}  // namespace eng
