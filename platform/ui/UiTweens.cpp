/*
 * Forwards image and text tweens to the shared colour helpers, handing over the widget and its own
 * color field, so colour and alpha tweens work on the same value.
 */
#include "platform/ui/UiTweens.hpp"

#include "platform/render/RenderTweens.hpp"

namespace platform::tween {

Tween color(Image& target, Color to, float duration) {
    return colorOf(target, target.color, to, duration);
}

Tween alpha(Image& target, float to, float duration) {
    return alphaOf(target, target.color, to, duration);
}

Tween color(Text& target, Color to, float duration) {
    return colorOf(target, target.color, to, duration);
}

Tween alpha(Text& target, float to, float duration) {
    return alphaOf(target, target.color, to, duration);
}

}  // namespace platform::tween
