#pragma once

#include "platform/device/Device.hpp"

struct ifaddrs;

namespace platform {

// Whether this machine can reach the internet, read now. Where the system lists its network
// interfaces (NetworkCheck_posix.cpp: Linux, Android, macOS, iOS) it is reachabilityOf that
// list; elsewhere (NetworkCheck_other.cpp) it is always reachable through the local network.
[[nodiscard]] Reachability detectReachability() noexcept;

// Reachable through the local area network when some interface that is up and not the loopback
// has an IPv4 or IPv6 address that is not link-local (169.254/16 and fe80::/10 are what a
// machine gives itself without a network). A desktop cannot tell a carrier data link from any
// other, so it never reports one. Only where the interface list exists.
[[nodiscard]] Reachability reachabilityOf(const ifaddrs* interfaces) noexcept;

}  // namespace platform
