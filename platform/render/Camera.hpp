#pragma once

#include <optional>

#include "platform/render/Screen.hpp"
#include "platform/scene/GameObject.hpp"

namespace platform {

// How a camera maps the world onto a rectangle of pixels.
struct CameraView {
    ScreenRect viewport;  // pixels of the output, origin bottom-left
    Vec2 center;          // world point at the viewport's centre
    float pixelsPerUnit = 1;

    [[nodiscard]] Vec2 toScreen(Vec3 world) const {
        return {viewport.x + viewport.width / 2 + (world.x - center.x) * pixelsPerUnit,
                viewport.y + viewport.height / 2 + (world.y - center.y) * pixelsPerUnit};
    }
    [[nodiscard]] Vec3 toWorld(Vec2 screen) const {
        return {center.x + (screen.x - viewport.x - viewport.width / 2) / pixelsPerUnit,
                center.y + (screen.y - viewport.y - viewport.height / 2) / pixelsPerUnit, 0};
    }
};

// Orthographic camera looking along z: `orthographicSize` world units from the centre to the top
// of the picture, whatever its pixel size.
class Camera : public Component {
  public:
    float orthographicSize = 5;
    Color backgroundColor{0.2f, 0.2f, 0.25f, 1};

    // The enabled camera on an active object tagged "MainCamera" (the first enabled of those),
    // else the first enabled camera, in the running engine's world; null when there is none.
    [[nodiscard]] static Camera* main();

    // Screen pixels (origin bottom-left) to the world plane z = 0, and back.
    [[nodiscard]] Vec3 screenToWorld(Vec2 screenPixels) const;
    [[nodiscard]] Vec2 worldToScreen(Vec3 world) const;

    // The mapping onto `viewport` (the letterboxed screen, or a whole render target).
    [[nodiscard]] CameraView view(ScreenRect viewport) const;

    void OnEnable();
    void OnDisable();

    template <class S>
    static void describe(S& s) {
        s.field("orthographicSize", &Camera::orthographicSize);
        s.field("backgroundColor", &Camera::backgroundColor);
    }
};

// A screen point on the world plane through the main camera; none without a main camera. What
// the physics service's clicks are aimed with.
[[nodiscard]] std::optional<Vec2> mainCameraScreenToWorld(Vec2 screenPixels);

// The mapping the screen is drawn with: the main camera over the letterboxed picture (a camera
// at the origin with half-height 5 when there is none).
[[nodiscard]] CameraView screenView();

}  // namespace platform
