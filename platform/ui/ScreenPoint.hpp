#pragma once

#include <optional>

#include "platform/scene/GameObject.hpp"

namespace platform {

// Where the automation driver touches an object, in screen pixels: the centre of its rectangle
// for an object under a canvas, the centre of its sprite's bounds for a world object with a
// sprite renderer, otherwise nothing (the driver then tries colliders and the position).
[[nodiscard]] std::optional<Vec2> renderScreenPoint(const GameObject& object);

}  // namespace platform
