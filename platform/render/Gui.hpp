#pragma once

#include "platform/render/Assets.hpp"
#include "platform/render/Screen.hpp"

// The immediate-mode GUI pass: components' OnGUI run after the world and the UI are drawn and
// may draw textures over the screen. Outside a pass (or with no renderer) draws are ignored.
namespace platform::gui {

// The colour (alpha included) that the next draws are multiplied by; white at each pass start.
[[nodiscard]] Color color();
void setColor(Color color);
// Lower depth draws on top; 0 at each pass start.
[[nodiscard]] int depth();
void setDepth(int depth);
// `texture` stretched over `rect` in screen pixels (origin bottom-left).
void drawTexture(ScreenRect rect, const Sprite& texture);

}  // namespace platform::gui
