#pragma once

#include "platform/render/SpriteRenderer.hpp"
#include "platform/tween/TweenService.hpp"

// Colour and alpha tweens of sprite renderers on the engine's tween service: game time,
// out-quad by default, start value taken at the first update, dropped silently with their
// renderer.
namespace platform::tween {

Tween color(SpriteRenderer& target, Color to, float duration);
Tween alpha(SpriteRenderer& target, float to, float duration);

// The colour field `color` of `owner` tweened to `to` (or only its alpha), for any widget that
// keeps one.
Tween colorOf(const Object& owner, Color& color, Color to, float duration);
Tween alphaOf(const Object& owner, Color& color, float to, float duration);

}  // namespace platform::tween
