#pragma once

namespace platform {

// Easing curves: t in [0, 1] to progress, exact at both ends.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InOutSine,
    OutBack,
    OutBounce
};

[[nodiscard]] float applyEase(Ease ease, float t) noexcept;

}  // namespace platform
