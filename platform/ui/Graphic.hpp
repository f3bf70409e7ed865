#pragma once

#include "platform/render/ColorTarget.hpp"
#include "platform/render/Drawable.hpp"
#include "platform/ui/RectTransform.hpp"

namespace platform {

// A visible UI widget (image or text) drawn over its object's RectTransform.
class Graphic : public Component, public ColorTarget {
  public:
    // Touches stop at the topmost touch target under the pointer; a full-screen dimmer with
    // this set blocks everything below it.
    bool raycastTarget = true;

    [[nodiscard]] RectTransform* rect() const { return getComponent<RectTransform>(); }

    // `tint` is the look of the control on the same object (dimmed, pressed).
    virtual void drawUi(DrawContext& ctx, const RectTransform& rect, Color tint) = 0;

  protected:
    template <class S>
    static void describeGraphic(S& s) {
        s.field("color", &Graphic::color);
        s.field("raycastTarget", &Graphic::raycastTarget);
    }
};

[[nodiscard]] constexpr Color multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace platform
