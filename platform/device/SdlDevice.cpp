#include "platform/device/SdlDevice.hpp"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform {

namespace {

bool isLinkLocal(const sockaddr* address) noexcept {
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        const std::uint32_t host = ntohl(v4->sin_addr.s_addr);
        return (host >> 16) == 0xA9FE;  // 169.254.0.0/16
    }
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    const unsigned char* bytes = v6->sin6_addr.s6_addr;
    return bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80;  // fe80::/10
}

}  // namespace

Reachability reachabilityOf(const ifaddrs* interfaces) noexcept {
    for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP)) continue;
        const int family = i->ifa_addr->sa_family;
        if ((family == AF_INET || family == AF_INET6) && !isLinkLocal(i->ifa_addr))
            return Reachability::ReachableViaLocalAreaNetwork;
    }
    return Reachability::NotReachable;
}

SdlDevice::SdlDevice() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
    hapticInitialised_ = true;
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
            haptic_ = h;
        else
            SDL_HapticClose(h);
    }
}

SdlDevice::~SdlDevice() {
    if (haptic_) SDL_HapticClose(haptic_);
    if (hapticInitialised_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlDevice::vibrate() {
    if (haptic_) SDL_HapticRumblePlay(haptic_, 0.75f, vibrationMilliseconds);
}

void SdlDevice::setSleepTimeout(int timeout) {
    if (timeout == SleepTimeout::NeverSleep)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

Reachability SdlDevice::reachability() {
    return detectReachability();
}

Reachability detectReachability() noexcept {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return Reachability::NotReachable;
    const Reachability result = reachabilityOf(list);
    freeifaddrs(list);
    return result;
}

bool SdlDevice::openUrl(const std::string& url) {
    return SDL_OpenURL(url.c_str()) == 0;
}

}  // namespace platform
