#pragma once

#include "platform/render/ColorTarget.hpp"
#include "platform/render/Drawable.hpp"

namespace platform {

// Draws a sprite at its object's place, 100 sprite pixels per world unit times the object's
// scale, multiplied by `color`.
class SpriteRenderer : public WorldDrawable, public ColorTarget {
  public:
    Sprite sprite;
    bool flipX = false, flipY = false;

    // The world box around the drawn sprite (empty box at the object when there is no sprite).
    [[nodiscard]] RenderBounds bounds() const;

    void draw(DrawContext& ctx) override;

    template <class S>
    static void describe(S& s) {
        s.field("sprite", &SpriteRenderer::sprite);
        s.field("color", &SpriteRenderer::color);
        s.field("flipX", &SpriteRenderer::flipX);
        s.field("flipY", &SpriteRenderer::flipY);
        describeSorting(s);
    }
};

}  // namespace platform
