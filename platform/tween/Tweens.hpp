#pragma once

#include <functional>

#include "platform/scene/Math.hpp"
#include "platform/tween/TweenService.hpp"

namespace platform {
class Transform;
}

// The tweens of transforms, on the running engine's tween service. Durations are game seconds;
// the ease defaults to out-quad; the start value is taken when the tween first updates.
namespace platform::tween {

Tween move(Transform& target, Vec3 to, float duration);
Tween moveLocal(Transform& target, Vec3 to, float duration);
Tween scale(Transform& target, Vec3 to, float duration);
Tween scale(Transform& target, float to, float duration);
// Turns to the Euler angles (degrees) the shortest way round on each axis.
Tween rotate(Transform& target, Vec3 eulerTo, float duration);
Tween rotateLocal(Transform& target, Vec3 eulerTo, float duration);
// A value from `from` to `to` handed to `apply`, tied to `target`'s lifetime.
Tween value(const Object& target, float from, float to, float duration,
            std::function<void(float)> apply);

}  // namespace platform::tween
