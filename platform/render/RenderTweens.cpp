/*
 * The renderer versions pass their own `color` field to the general ones, which add the tween to
 * the engine's service.
 */
#include "platform/render/RenderTweens.hpp"

#include "platform/Engine.hpp"

namespace platform::tween {

// `color` must live as long as `owner`, which the tween is tied to.
Tween colorOf(const Object& owner, Color& color, Color to, float duration) {
    return engine().tweens().add(owner, color, TweenChannel::Color, to, duration);
}

// Only `to` matters in this target; the white beside it is filler.
Tween alphaOf(const Object& owner, Color& color, float to, float duration) {
    return engine().tweens().add(owner, color, TweenChannel::Alpha, Color{1, 1, 1, to}, duration);
}

Tween color(SpriteRenderer& target, Color to, float duration) {
    return colorOf(target, target.color, to, duration);
}

Tween alpha(SpriteRenderer& target, float to, float duration) {
    return alphaOf(target, target.color, to, duration);
}

}  // namespace platform::tween
