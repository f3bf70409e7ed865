// The interface list (getifaddrs) of POSIX systems; NetworkCheck_other.cpp stands in elsewhere.
#if defined(__unix__) || defined(__APPLE__)

#include "platform/device/NetworkCheck.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

namespace platform {

namespace {

// Expects an IPv4 or IPv6 address, since any other family would be read as IPv6.
bool isLinkLocal(const sockaddr* address) noexcept {
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        const std::uint32_t host = ntohl(v4->sin_addr.s_addr);
        return (host >> 16) == 0xA9FE;  // 169.254.0.0/16
    }
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    const unsigned char* bytes = v6->sin6_addr.s6_addr;
    // The mask keeps the top two bits, so second bytes 0x80 to 0xBF match.
    return bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80;  // fe80::/10
}

}  // namespace

Reachability reachabilityOf(const ifaddrs* interfaces) noexcept {
    for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
        // An entry may carry no address, so that is tested before the family is read.
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP)) continue;
        const int family = i->ifa_addr->sa_family;
        if ((family == AF_INET || family == AF_INET6) && !isLinkLocal(i->ifa_addr))
            return Reachability::ReachableViaLocalAreaNetwork;
    }
    return Reachability::NotReachable;
}

Reachability detectReachability() noexcept {
    ifaddrs* list = nullptr;
    // A failed query counts as offline, with no list to free.
    if (getifaddrs(&list) != 0) return Reachability::NotReachable;
    // Worked out before the list is freed, because it walks the entries.
    const Reachability result = reachabilityOf(list);
    freeifaddrs(list);
    return result;
}

}  // namespace platform

#endif
