#include "platform/tween/Tweens.hpp"

#include "platform/Engine.hpp"
#include "platform/scene/Transform.hpp"

namespace platform::tween {

namespace {
template <class Get, class Set, class Mix>
Tween vectorTween(Transform& target, Vec3 to, float duration, Get get, Set set, Mix mix) {
    return engine().tweens().add(
        target, duration,
        [&target, to, get, set, mix, from = Vec3{}](float e, bool first, bool done) mutable {
            if (first) from = get(target);
            set(target, done ? to : mix(from, to, e));
        });
}

Vec3 turn(Vec3 from, Vec3 to, float e) {
    return {from.x + deltaAngle(from.x, to.x) * e, from.y + deltaAngle(from.y, to.y) * e,
            from.z + deltaAngle(from.z, to.z) * e};
}

Vec3 mixLinear(Vec3 from, Vec3 to, float e) {
    return lerp(from, to, e);
}
}  // namespace

Tween move(Transform& target, Vec3 to, float duration) {
    return vectorTween(
        target, to, duration, [](Transform& t) { return t.position(); },
        [](Transform& t, Vec3 v) { t.setPosition(v); }, mixLinear);
}

Tween moveLocal(Transform& target, Vec3 to, float duration) {
    return vectorTween(
        target, to, duration, [](Transform& t) { return t.localPosition(); },
        [](Transform& t, Vec3 v) { t.setLocalPosition(v); }, mixLinear);
}

Tween scale(Transform& target, Vec3 to, float duration) {
    return vectorTween(
        target, to, duration, [](Transform& t) { return t.localScale(); },
        [](Transform& t, Vec3 v) { t.setLocalScale(v); }, mixLinear);
}

Tween scale(Transform& target, float to, float duration) {
    return scale(target, Vec3{to, to, to}, duration);
}

Tween rotate(Transform& target, Vec3 eulerTo, float duration) {
    return vectorTween(
        target, eulerTo, duration, [](Transform& t) { return t.eulerAngles(); },
        [](Transform& t, Vec3 v) { t.setEulerAngles(v); }, turn);
}

Tween rotateLocal(Transform& target, Vec3 eulerTo, float duration) {
    return vectorTween(
        target, eulerTo, duration, [](Transform& t) { return t.localEulerAngles(); },
        [](Transform& t, Vec3 v) { t.setLocalEulerAngles(v); }, turn);
}

Tween value(const Object& target, float from, float to, float duration,
            std::function<void(float)> apply) {
    return engine().tweens().add(target, duration,
                                 [from, to, apply = std::move(apply)](float e, bool, bool done) {
                                     apply(done ? to : lerp(from, to, e));
                                 });
}

}  // namespace platform::tween
