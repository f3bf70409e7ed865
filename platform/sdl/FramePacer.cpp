/*
 * Books frame slots one period apart and returns the seconds left until each slot.
 */
#include "platform/sdl/FramePacer.hpp"

namespace platform {

double FramePacer::waitBefore(double now) noexcept {
    if (!started_ || now - next_ >= period_) next_ = now;
    started_ = true;
    const double wait = next_ > now ? next_ - now : 0;
    next_ += period_;
    return wait;
}

}  // namespace platform
