/*
 * Keeps the world's list of enabled canvases and fits a canvas to the main camera, or to a default
 * view at the origin when there is none.
 */
#include "platform/ui/Canvas.hpp"

#include <vector>

#include "platform/scene/World.hpp"

namespace platform {

void Canvas::OnEnable() {
    gameObject().world().enabledList<Canvas>().emplace_back(this);
}

void Canvas::OnDisable() {
    std::erase(gameObject().world().enabledList<Canvas>(), Ref<Component>(this));
}

std::vector<Canvas*> enabledCanvases(World& world) {
    auto& list = world.enabledList<Canvas>();
    // Dead references must go first, since the loop below dereferences every entry.
    std::erase_if(list, [](const Ref<Component>& c) { return !c; });
    std::vector<Canvas*> out;
    for (const auto& c : list)
        if (c->isActiveAndEnabled()) out.push_back(static_cast<Canvas*>(c.get()));
    return out;
}

void Canvas::layout() {
    const Camera* camera = Camera::main();
    const float half = camera && camera->orthographicSize > 0 ? camera->orthographicSize : 5.0f;
    const Vec3 at = camera ? camera->transform().position() : Vec3{};
    // World units per design pixel: half height 5 over 1080 design pixels gives 10 / 1080, about
    // 0.0093.
    const float scale = 2 * half / designResolution.y;
    Transform& t = transform();
    t.setPosition({at.x, at.y, 0});
    t.setLocalEulerAngles({});
    t.setLossyScale({scale, scale, 1});
}

}  // namespace platform
