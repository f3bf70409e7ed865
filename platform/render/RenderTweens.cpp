#include "platform/render/RenderTweens.hpp"

#include "platform/Engine.hpp"

namespace platform::tween {

Tween colorOf(const Object& owner, Color& color, Color to, float duration) {
    return engine().tweens().add(
        owner, duration, [&color, to, from = Color{}](float e, bool first, bool done) mutable {
            if (first) from = color;
            color = done ? to : lerp(from, to, e);
        });
}

Tween alphaOf(const Object& owner, Color& color, float to, float duration) {
    return engine().tweens().add(owner, duration,
                                 [&color, to, from = 0.0f](float e, bool first, bool done) mutable {
                                     if (first) from = color.a;
                                     color.a = done ? to : lerp(from, to, e);
                                 });
}

Tween color(SpriteRenderer& target, Color to, float duration) {
    return colorOf(target, target.color, to, duration);
}

Tween alpha(SpriteRenderer& target, float to, float duration) {
    return alphaOf(target, target.color, to, duration);
}

}  // namespace platform::tween
