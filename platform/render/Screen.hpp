#pragma once

#include "platform/scene/Math.hpp"

namespace platform {

// A rectangle in screen pixels: origin bottom-left, y up, like the pointer.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;

    [[nodiscard]] constexpr Vec2 center() const { return {x + width / 2, y + height / 2}; }
    [[nodiscard]] constexpr bool contains(Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    friend constexpr bool operator==(ScreenRect, ScreenRect) = default;
};

// The picture is laid out for this landscape size and letterboxed into any other.
inline constexpr Vec2 designResolution{1920, 1080};

// The current screen in pixels: the window's drawable size, or 1920x1080 headless (and when no
// renderer runs at all).
[[nodiscard]] Vec2 screenSize() noexcept;

// Where the 16:9 picture sits on a screen of `size`: as large as fits, centred, with bars on
// the long sides.
[[nodiscard]] ScreenRect letterbox(Vec2 size) noexcept;

// The picture's rectangle on the current screen.
[[nodiscard]] inline ScreenRect screenViewport() noexcept {
    return letterbox(screenSize());
}

}  // namespace platform
