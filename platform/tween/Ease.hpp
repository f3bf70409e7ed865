/*
 * Maps a tween's linear progress to eased progress with one stateless function, applyEase(), which
 * picks the formula by enum value. Input outside the range is clamped first, so the formulas only
 * deal with values strictly between 0 and 1.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

namespace platform {

// Easing curves: t in [0, 1] to progress, exact at both ends.
enum class Ease : std::uint8_t {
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

namespace detail {
// Four parabolas of equal curvature that meet at 1. As n is d squared, the first reaches 1 at t =
// 1/d; the second dips to 0.75 at 1.5/d and is back at 1 by 2/d.
[[nodiscard]] inline float outBounce(float t) noexcept {
    constexpr float n = 7.5625f, d = 2.75f;
    auto arc = [](float u, float offset) { return n * u * u + offset; };
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) return arc(t - 1.5f / d, 0.75f);
    if (t < 2.5f / d) return arc(t - 2.25f / d, 0.9375f);
    return arc(t - 2.625f / d, 0.984375f);
}
}  // namespace detail

// Inline: every running tween eases every frame.
[[nodiscard, gnu::always_inline]] inline float applyEase(Ease ease, float t) noexcept {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (ease == Ease::OutQuad) [[likely]]
        return t * (2 - t);  // the default, ahead of the switch
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            // The halves mirror each other and meet at 0.5: t = 0.25 gives 0.125, t = 0.75 gives
            // 0.875.
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            const float u = 1 - t;
            return t < 0.5f ? 4 * t * t * t : 1 - 4 * u * u * u;
        }
        case Ease::InOutSine:
            return 0.5f * (1 - std::cos(std::numbers::pi_v<float> * t));
        case Ease::OutBack: {
            // Overshoots before settling: t = 0.5 gives about 1.088, so callers must accept
            // progress above 1.
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            const float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
        case Ease::OutBounce:
            return detail::outBounce(t);
    }
    return t;
}

}  // namespace platform
