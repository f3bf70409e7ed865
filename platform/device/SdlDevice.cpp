/*
 * Serves device requests through SDL. The constructor looks once for a haptic device and keeps it
 * until destruction, so one plugged in later is not picked up; the other requests hold no SDL
 * state here.
 */
#include "platform/device/SdlDevice.hpp"

#include <SDL.h>

namespace platform {

SdlDevice::SdlDevice() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
    hapticInitialised_ = true;
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        // A device that opens but cannot rumble is closed before the next is tried, so at most one
        // stays open.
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

bool SdlDevice::openUrl(const std::string& url) {
    return SDL_OpenURL(url.c_str()) == 0;
}

}  // namespace platform
