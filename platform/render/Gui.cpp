/*
 * Forwards each call to the current renderer, looked up anew every time. Without one, the setters
 * and draws do nothing, color reads as a default Color and depth as 0.
 */
#include "platform/render/Gui.hpp"

#include "platform/render/Renderer.hpp"

namespace platform::gui {

Color color() {
    Renderer* r = renderer();
    return r ? r->gui().color : Color{};
}

void setColor(Color c) {
    if (Renderer* r = renderer()) r->gui().color = c;
}

int depth() {
    Renderer* r = renderer();
    return r ? r->gui().depth : 0;
}

void setDepth(int d) {
    if (Renderer* r = renderer()) r->gui().depth = d;
}

void drawTexture(ScreenRect rect, const Sprite& texture) {
    if (Renderer* r = renderer()) r->guiDrawTexture(rect, texture);
}

}  // namespace platform::gui
