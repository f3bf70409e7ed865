/*
 * Finds the screen point that stands for an object, preferring its UI rectangle to its sprite.
 */
#include "platform/ui/ScreenPoint.hpp"

#include "platform/render/SpriteRenderer.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectTransform.hpp"

namespace platform {

std::optional<Vec2> renderScreenPoint(const GameObject& object) {
    const CameraView view = screenView();
    if (const auto* rect = object.getComponent<RectTransform>()) {
        // The search starts at the parent; a rectangle with no canvas above it falls through to
        // the sprite test.
        for (const GameObject* o = object.parent(); o; o = o->parent())
            if (o->getComponent<Canvas>()) return view.toScreen(rect->worldCenter());
    }
    if (const auto* sprite = object.getComponent<SpriteRenderer>())
        return view.toScreen(sprite->bounds().center());
    return std::nullopt;
}

}  // namespace platform
