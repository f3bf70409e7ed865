/*
 * Turns calls on a transform into entries in the running engine's tween service and returns the
 * Tween the service gives back. The transform functions differ in the channel they name, and a
 * uniform scale goes through the vector overload. A plain float tween registers a callback instead
 * of a channel.
 */
#include "platform/tween/Tweens.hpp"

#include "platform/Engine.hpp"
#include "platform/scene/Transform.hpp"

namespace platform::tween {

Tween move(Transform& target, Vec3 to, float duration) {
    return engine().tweens().add(target, TweenChannel::Position, to, duration);
}

Tween moveLocal(Transform& target, Vec3 to, float duration) {
    return engine().tweens().add(target, TweenChannel::LocalPosition, to, duration);
}

Tween scale(Transform& target, Vec3 to, float duration) {
    return engine().tweens().add(target, TweenChannel::LocalScale, to, duration);
}

Tween scale(Transform& target, float to, float duration) {
    return scale(target, Vec3{to, to, to}, duration);
}

Tween rotate(Transform& target, Vec3 eulerTo, float duration) {
    return engine().tweens().add(target, TweenChannel::Rotation, eulerTo, duration);
}

Tween rotateLocal(Transform& target, Vec3 eulerTo, float duration) {
    return engine().tweens().add(target, TweenChannel::LocalRotation, eulerTo, duration);
}

Tween value(const Object& target, float from, float to, float duration,
            std::function<void(float)> apply) {
    return engine().tweens().add(target, duration,
                                 [from, to, apply = std::move(apply)](float e, bool, bool done) {
                                     // The last call passes `to` itself, so the end value is exact
                                     // and does not depend on rounding in lerp or on the eased
                                     // `e`.
                                     apply(done ? to : lerp(from, to, e));
                                 });
}

}  // namespace platform::tween
