#pragma once

#include "platform/tween/TweenService.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

// Colour and alpha tweens of UI widgets on the engine's tween service: game time, out-quad by
// default, start value taken at the first update, dropped silently with their widget.
namespace platform::tween {

Tween color(Image& target, Color to, float duration);
Tween alpha(Image& target, float to, float duration);
Tween color(Text& target, Color to, float duration);
Tween alpha(Text& target, float to, float duration);

}  // namespace platform::tween
