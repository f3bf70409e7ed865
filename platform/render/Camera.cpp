/*
 * Keeps each world's enabled cameras in a list, from which main() picks one; view() then supplies
 * the centre and scale that the pixel and world conversions here rely on.
 */
#include "platform/render/Camera.hpp"

#include <algorithm>
#include <vector>

#include "platform/Engine.hpp"

namespace platform {

void Camera::OnEnable() {
    // Appending puts a camera that is switched off and on again behind the others in main()'s
    // search.
    gameObject().world().enabledList<Camera>().emplace_back(this);
}

void Camera::OnDisable() {
    std::erase(gameObject().world().enabledList<Camera>(), Ref<Component>(this));
}

Camera* Camera::main() {
    auto& cameras = platform::world().enabledList<Camera>();
    // The loop dereferences each ref unchecked, so dead ones must go first.
    std::erase_if(cameras, [](const Ref<Component>& c) { return !c; });
    Camera* fallback = nullptr;
    for (const auto& ref : cameras) {
        auto* c = static_cast<Camera*>(ref.get());
        if (!c->isActiveAndEnabled()) continue;
        if (c->gameObject().compareTag("MainCamera")) return c;
        if (!fallback) fallback = c;
    }
    return fallback;
}

CameraView Camera::view(ScreenRect viewport) const {
    const Vec3 p = transform().position();
    // Zero or a negative size would divide by zero or mirror the picture; 5 gives 1080 / (2 * 5) =
    // 108 pixels per unit at height 1080.
    const float half = orthographicSize > 0 ? orthographicSize : 5.0f;
    return {viewport, {p.x, p.y}, viewport.height / (2 * half)};
}

CameraView screenView() {
    const ScreenRect vp = screenViewport();
    const Camera* camera = Camera::main();
    // The 10 is twice view()'s fallback half-height of 5, so keep them equal.
    return camera ? camera->view(vp) : CameraView{vp, {0, 0}, vp.height / 10};
}

Vec3 Camera::screenToWorld(Vec2 screenPixels) const {
    return view(screenViewport()).toWorld(screenPixels);
}

Vec2 Camera::worldToScreen(Vec3 world) const {
    return view(screenViewport()).toScreen(world);
}

std::optional<Vec2> mainCameraScreenToWorld(Vec2 screenPixels) {
    if (const Camera* camera = Camera::main()) return camera->screenToWorld(screenPixels).xy();
    return std::nullopt;
}

}  // namespace platform
