#include "platform/device/Device.hpp"

#include <string>

#include "platform/automation/TraceRecorder.hpp"
#include "platform/device/Log.hpp"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace platform {

namespace {

// Phones hand market:// to their store app; a desktop has nothing registered for it, so its
// builds open the same page on the store's web site.
#if defined(__ANDROID__) || (defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE)
constexpr std::string_view storePagePrefix = "market://details?id=";
#else
constexpr std::string_view storePagePrefix = "https://play.google.com/store/apps/details?id=";
#endif

}  // namespace

std::string storePageUrl(std::string_view package) {
    std::string url(storePagePrefix);
    url.append(package);
    return url;
}

std::string_view toString(Reachability reachability) noexcept {
    switch (reachability) {
        case Reachability::NotReachable:
            return "not-reachable";
        case Reachability::ReachableViaCarrierDataNetwork:
            return "carrier-data";
        case Reachability::ReachableViaLocalAreaNetwork:
            return "local-area-network";
    }
    return "not-reachable";
}

bool RecordingDevice::openUrl(const std::string& url) {
    urls_.push_back(url);
    return openUrlSucceeds_;
}

void Device::vibrate() {
    if (trace_) trace_->record("vibrate");
    backend_.vibrate();
}

bool Device::openUrl(const std::string& url) {
    // Traced before the attempt: the trace tells what the game asked for, the log what failed.
    if (trace_) trace_->record("url", {{"url", url}});
    if (url.empty()) {
        logger_.warning("device: cannot open an empty URL");
        return false;
    }
    if (backend_.openUrl(url)) return true;
    logger_.warning("device: could not open URL '" + url + "'");
    return false;
}

void Device::quit() {
    if (trace_) trace_->record("quit");
    backend_.quit();
}

void Device::setSleepTimeout(int timeout) {
    if (timeout < SleepTimeout::SystemSetting) {
        logger_.warning("device: ignored sleep timeout " + std::to_string(timeout) +
                        " (use seconds, NeverSleep or SystemSetting)");
        return;
    }
    sleepTimeout_ = timeout;
    backend_.setSleepTimeout(timeout);
}

Reachability Device::reachability() const {
    return reachabilityOverride_ ? *reachabilityOverride_ : backend_.reachability();
}

}  // namespace platform
