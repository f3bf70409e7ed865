#pragma once

#include "platform/render/Camera.hpp"

namespace platform {

class World;

// The root of a scene's UI, laid out in design pixels (1920x1080). It stands in front of the
// main camera, scaled so the design size fills the camera's picture: a UI object's world
// position is where it shows over the world (a particle effect moved there appears on it).
// Canvases draw after the world, by sortingOrder, then scene order.
class Canvas : public Component {
  public:
    int sortingOrder = 0;

    // Puts the canvas in front of the main camera; run every frame before any game code.
    void layout();

    void Awake() { layout(); }
    void OnEnable();
    void OnDisable();

    template <class S>
    static void describe(S& s) {
        s.field("sortingOrder", &Canvas::sortingOrder);
    }
};

// The world's enabled canvases, in the order they were enabled.
[[nodiscard]] std::vector<Canvas*> enabledCanvases(World& world);

}  // namespace platform
