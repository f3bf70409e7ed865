#include "platform/time/Clock.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

void Clock::beginFrame(double realDelta) {
    ++frame_;
    if (!(realDelta > 0)) realDelta = 0;  // also catches NaN
    realtime_ += realDelta;
    unscaledDelta_ = suspended_       ? 0.0
                     : capsFrameTime_ ? std::min(realDelta, maxFrameTime)
                                      : realDelta;
    delta_ = unscaledDelta_ * timeScale_;
    time_ += delta_;
}

void Clock::setTimeScale(float scale) {
    // Negative or broken scales would run time backwards; they mean "stopped".
    timeScale_ = std::isfinite(scale) ? std::max(scale, 0.0f) : 0.0f;
    if (timeScaleListener_) timeScaleListener_(timeScale_);
}

}  // namespace platform
