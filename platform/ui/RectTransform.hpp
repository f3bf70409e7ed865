#pragma once

#include "platform/render/Camera.hpp"

namespace platform {

// The rectangle of a UI object, in its parent's units (design pixels under a canvas). The
// object's Transform local position places the rectangle's centre relative to the parent's
// centre; anchors let an axis follow the parent's edges instead:
// - anchorMin == anchorMax on an axis (the default 0.5: the parent's centre): that side is
//   `size` long, and the position is measured from that point of the parent;
// - anchorMin < anchorMax: the side spans that part of the parent plus `size` (so size 0 with
//   anchors 0 and 1 fills the parent), centred on it plus the position.
class RectTransform : public Component {
  public:
    Vec2 size{100, 100};
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};

    // Size of the parent's rectangle: the canvas's design size, a parent RectTransform's size,
    // or zero outside a canvas.
    [[nodiscard]] Vec2 parentSize() const;
    [[nodiscard]] Vec2 rectSize() const;
    // The rectangle's centre in the parent's space.
    [[nodiscard]] Vec2 centerInParent() const;
    // Where the rectangle is in the world (the canvas sits in front of the main camera).
    [[nodiscard]] Vec3 worldCenter() const;
    [[nodiscard]] Vec2 worldSize() const;
    // A screen point in the rectangle's own units, measured from its centre.
    [[nodiscard]] Vec2 screenToLocal(Vec2 screen, const CameraView& view) const;
    [[nodiscard]] bool containsScreen(Vec2 screen, const CameraView& view) const;
    // The screen box around the rectangle.
    [[nodiscard]] ScreenRect screenRect(const CameraView& view) const;

    void validate(FieldContext& ctx) const;

    template <class S>
    static void describe(S& s) {
        s.field("size", &RectTransform::size);
        s.field("anchorMin", &RectTransform::anchorMin);
        s.field("anchorMax", &RectTransform::anchorMax);
    }
};

}  // namespace platform
