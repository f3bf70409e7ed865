#pragma once

#include "platform/scene/Math.hpp"

namespace platform {

// Anything drawn with a colour the animator's alpha track and the colour tweens may change:
// sprite renderers and UI graphics.
struct ColorTarget {
    Color color{};
    virtual ~ColorTarget() = default;
};

}  // namespace platform
