#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Logger;
class TraceRecorder;

enum class Reachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork
};

[[nodiscard]] std::string_view toString(Reachability reachability) noexcept;

// What "online" means for `--network online` and the script's `online true`: a local network,
// the state under which every ad and store path of the game is open.
[[nodiscard]] constexpr Reachability reachabilityForOnline(bool online) noexcept {
    return online ? Reachability::ReachableViaLocalAreaNetwork : Reachability::NotReachable;
}

// The store page of an app by its package name. Phones open "market://details?id=" in their
// store app; a desktop has no handler for that scheme, so desktop builds open the same page on
// the store's web site. Chosen when the platform is compiled, so a run never guesses.
[[nodiscard]] std::string storePageUrl(std::string_view package);

// Screen sleep timeout values besides a number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

// What a platform backend (SDL on the desktop, the phone's own layer later) does for the device.
class DeviceBackend {
  public:
    virtual ~DeviceBackend() = default;

    virtual void vibrate() = 0;
    virtual void setSleepTimeout(int timeout) = 0;
    [[nodiscard]] virtual Reachability reachability() = 0;
    // False when nothing could open the URL.
    virtual bool openUrl(const std::string& url) = 0;
    // Asks the frame loop to end after the current frame.
    virtual void quit() = 0;
};

// A backend that only remembers what it was asked, for tests and headless runs.
class RecordingDevice final : public DeviceBackend {
  public:
    void vibrate() override { ++vibrations_; }
    void setSleepTimeout(int timeout) override { sleepTimeout_ = timeout; }
    [[nodiscard]] Reachability reachability() override { return reachability_; }
    bool openUrl(const std::string& url) override;
    void quit() override { ++quitRequests_; }

    void setReachability(Reachability reachability) noexcept { reachability_ = reachability; }
    void setOpenUrlResult(bool succeeds) noexcept { openUrlSucceeds_ = succeeds; }

    [[nodiscard]] int vibrations() const noexcept { return vibrations_; }
    [[nodiscard]] int sleepTimeout() const noexcept { return sleepTimeout_; }
    // Every URL asked for, also those the backend was set to fail.
    [[nodiscard]] const std::vector<std::string>& openedUrls() const noexcept { return urls_; }
    [[nodiscard]] int quitRequests() const noexcept { return quitRequests_; }

  private:
    std::vector<std::string> urls_;
    int vibrations_ = 0;
    int sleepTimeout_ = SleepTimeout::SystemSetting;
    int quitRequests_ = 0;
    Reachability reachability_ = Reachability::ReachableViaLocalAreaNetwork;
    bool openUrlSucceeds_ = true;
};

// The device as game code sees it: every request is traced, then handed to the backend.
class Device {
  public:
    // The trace recorder may be null (no --trace and no script).
    Device(DeviceBackend& backend, Logger& logger, TraceRecorder* trace) noexcept
        : backend_(backend), logger_(logger), trace_(trace) {}
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    void vibrate();
    // A URL that cannot be opened is a warning, not a failure of the game; returns whether it
    // opened.
    bool openUrl(const std::string& url);
    void quit();

    // NeverSleep, SystemSetting or seconds; anything else is logged and ignored.
    void setSleepTimeout(int timeout);
    [[nodiscard]] int sleepTimeout() const noexcept { return sleepTimeout_; }

    // The override wins over detection until it is cleared with nullopt.
    [[nodiscard]] Reachability reachability() const;
    void setReachabilityOverride(std::optional<Reachability> reachability) noexcept {
        reachabilityOverride_ = reachability;
    }
    [[nodiscard]] std::optional<Reachability> reachabilityOverride() const noexcept {
        return reachabilityOverride_;
    }
    [[nodiscard]] bool isInternetReachable() const {
        return reachability() != Reachability::NotReachable;
    }

  private:
    DeviceBackend& backend_;
    Logger& logger_;
    TraceRecorder* trace_;
    std::optional<Reachability> reachabilityOverride_;
    int sleepTimeout_ = SleepTimeout::SystemSetting;
};

}  // namespace platform
