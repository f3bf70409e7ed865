#include "platform/ui/Canvas.hpp"

#include <vector>

namespace platform {

namespace {
// Laid out every frame, so they are kept in a list rather than found by walking the scene.
std::vector<Ref<Canvas>>& canvasList() {
    static std::vector<Ref<Canvas>> canvases;
    return canvases;
}
}  // namespace

void Canvas::OnEnable() {
    canvasList().emplace_back(this);
}

void Canvas::OnDisable() {
    std::erase(canvasList(), Ref<Canvas>(this));
}

std::vector<Canvas*> enabledCanvases() {
    auto& list = canvasList();
    std::erase_if(list, [](const Ref<Canvas>& c) { return !c; });
    std::vector<Canvas*> out;
    for (const auto& c : list)
        if (c->isActiveAndEnabled()) out.push_back(c.get());
    return out;
}

void Canvas::layout() {
    const Camera* camera = Camera::main();
    const float half = camera && camera->orthographicSize > 0 ? camera->orthographicSize : 5.0f;
    const Vec3 at = camera ? camera->transform().position() : Vec3{};
    const float scale = 2 * half / designResolution.y;
    Transform& t = transform();
    t.setPosition({at.x, at.y, 0});
    t.setLocalEulerAngles({});
    t.setLossyScale({scale, scale, 1});
}

}  // namespace platform
