// Systems without getifaddrs (Windows). Decision: report reachable rather than guess from
// less: the game only asks before offering a rewarded video, and when the network is really gone
// the ad itself fails to load, which the game already handles. `--network offline` and the
// script's `online false` still give the offline paths.
#if !(defined(__unix__) || defined(__APPLE__))

#include "platform/device/NetworkCheck.hpp"

namespace platform {

Reachability detectReachability() noexcept {
    return Reachability::ReachableViaLocalAreaNetwork;
}

}  // namespace platform

#endif
