#pragma once
// Whether the machine has a network connection, as far as its interfaces tell. One source file
// per system lists them (network_posix.cpp: getifaddrs; network_windows.cpp:
// GetAdaptersAddresses); the rule for which address counts is shared (network.cpp).

struct ifaddrs;
struct sockaddr;
struct _IP_ADAPTER_ADDRESSES_LH;

namespace eng {

// True when an interface other than loopback is up and running with an IPv4 or IPv6 address that
// is not link-local (a link-local address alone appears on any cable and reaches no server).
bool hasNetworkConnection();

// True for an IPv4 or IPv6 address that is neither unset nor link-local (169.254.0.0/16, fe80::/10);
// false for any other kind of address and for nullptr.
bool isRoutableAddress(const sockaddr* address);

// The same decision as hasNetworkConnection for a given list, so that it can be checked without
// the machine's real interfaces: getifaddrs's list on POSIX, GetAdaptersAddresses's on Windows.
bool hasUsableInterface(const ifaddrs* list);
bool hasUsableAdapter(const _IP_ADAPTER_ADDRESSES_LH* list);

}  // namespace eng
