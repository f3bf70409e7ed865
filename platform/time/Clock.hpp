#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Slack for comparing times that frame steps add up to (sixty 1/60 s steps are not exactly one
// second): waits, tweens and limits count as reached within it.
inline constexpr double timeEpsilon = 1e-6;

// Frame time, game time (scaled) and real time (unscaled). Game time stops while the time scale
// is 0 or the app is in the background; real time goes on.
class Clock {
  public:
    // In a window a long hitch (a debugger break, a slow load) must not throw every tween to its
    // end, so game time advances at most this much a frame there; a fixed step (headless, any
    // --fps) advances game time by the whole step.
    static constexpr double maxFrameTime = 1.0 / 3.0;

    void beginFrame(double realDelta);
    // Caps the game time of a frame at maxFrameTime (windowed play) or not (fixed steps).
    void setCapsFrameTime(bool caps) noexcept { capsFrameTime_ = caps; }

    [[nodiscard]] float deltaTime() const noexcept { return static_cast<float>(delta_); }
    [[nodiscard]] float unscaledDeltaTime() const noexcept {
        return static_cast<float>(unscaledDelta_);
    }
    [[nodiscard]] double deltaTimeExact() const noexcept { return delta_; }
    // Game seconds since start.
    [[nodiscard]] double time() const noexcept { return time_; }
    // Real seconds since start.
    [[nodiscard]] double realtime() const noexcept { return realtime_; }
    // Number of the frame being run: 0 for the first frame (and before it).
    [[nodiscard]] std::int64_t frameCount() const noexcept { return frame_ < 0 ? 0 : frame_; }

    [[nodiscard]] float timeScale() const noexcept { return timeScale_; }
    void setTimeScale(float scale);
    void setTimeScaleListener(std::function<void(float)> listener) {
        timeScaleListener_ = std::move(listener);
    }

    // The window is minimised or the app is in the background: frames advance no game time.
    void setSuspended(bool suspended) noexcept { suspended_ = suspended; }
    [[nodiscard]] bool suspended() const noexcept { return suspended_; }

  private:
    double delta_ = 0;
    double unscaledDelta_ = 0;
    double time_ = 0;
    double realtime_ = 0;
    std::int64_t frame_ = -1;
    float timeScale_ = 1;
    bool suspended_ = false;
    bool capsFrameTime_ = false;
    std::function<void(float)> timeScaleListener_;
};

}  // namespace platform
