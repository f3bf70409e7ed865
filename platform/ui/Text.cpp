/*
 * Draws the string centred on its rectangle, turning the design font size into screen pixels
 * through the object's world scale and the view's pixels per unit.
 */
#include "platform/ui/Text.hpp"

#include <cmath>

#include "platform/render/Assets.hpp"

namespace platform {

void Text::drawUi(DrawContext& ctx, const RectTransform& rect, Color tint) {
    if (text.empty()) return;
    Font f = font;
    if (f.empty())
        if (Assets* a = assets()) f = a->defaultFont();
    const float pixels = fontSize * std::abs(transform().lossyScale().y) * ctx.view().pixelsPerUnit;
    ctx.drawText(f, pixels, text, rect.worldCenter(), rect.worldSize(), alignment,
                 multiply(color, tint));
}

}  // namespace platform
