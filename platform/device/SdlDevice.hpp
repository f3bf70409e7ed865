#pragma once

#include <atomic>

#include "platform/device/Device.hpp"
#include "platform/device/NetworkCheck.hpp"

struct _SDL_Haptic;

namespace platform {

// The desktop's device on SDL2:
// - vibration: a short rumble on the first haptic device that can rumble (a game pad); none
//   on most desktops, which is fine: the facade traces every request anyway;
// - screen sleep: NeverSleep keeps the screen on (SDL_DisableScreenSaver); any other value
//   hands the screen back to the system's own setting, as a desktop has no per-app timeout;
// - reachability: detectReachability (NetworkCheck.hpp);
// - URLs: SDL_OpenURL, which hands the URL to the desktop as one argument, never to a shell;
// - quit: a flag the app's frame loop reads.
class SdlDevice final : public DeviceBackend {
  public:
    SdlDevice();
    ~SdlDevice() override;
    SdlDevice(const SdlDevice&) = delete;
    SdlDevice& operator=(const SdlDevice&) = delete;

    void vibrate() override;
    void setSleepTimeout(int timeout) override;
    [[nodiscard]] Reachability reachability() override;
    bool openUrl(const std::string& url) override;
    void quit() override { quitRequested_ = true; }

    [[nodiscard]] bool quitRequested() const noexcept { return quitRequested_; }
    [[nodiscard]] bool canRumble() const noexcept { return haptic_ != nullptr; }

    // How long one vibration lasts, about what a phone does for a single buzz.
    static constexpr unsigned vibrationMilliseconds = 400;

  private:
    _SDL_Haptic* haptic_ = nullptr;
    bool hapticInitialised_ = false;
    std::atomic<bool> quitRequested_ = false;
};

}  // namespace platform
