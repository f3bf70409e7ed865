#include "platform/render/Camera.hpp"

#include <algorithm>
#include <vector>

namespace platform {

namespace {
// Enabled cameras in the order they were enabled; Camera::main() runs every frame, so it must
// not walk the scene.
std::vector<Ref<Camera>>& enabledCameras() {
    static std::vector<Ref<Camera>> cameras;
    return cameras;
}
}  // namespace

void Camera::OnEnable() {
    enabledCameras().emplace_back(this);
}

void Camera::OnDisable() {
    std::erase(enabledCameras(), Ref<Camera>(this));
}

Camera* Camera::main() {
    auto& cameras = enabledCameras();
    std::erase_if(cameras, [](const Ref<Camera>& c) { return !c; });
    Camera* fallback = nullptr;
    for (const auto& ref : cameras) {
        Camera* c = ref.get();
        if (!c->isActiveAndEnabled()) continue;
        if (c->gameObject().compareTag("MainCamera")) return c;
        if (!fallback) fallback = c;
    }
    return fallback;
}

CameraView Camera::view(ScreenRect viewport) const {
    const Vec3 p = transform().position();
    const float half = orthographicSize > 0 ? orthographicSize : 5.0f;
    return {viewport, {p.x, p.y}, viewport.height / (2 * half)};
}

CameraView screenView() {
    const ScreenRect vp = screenViewport();
    const Camera* camera = Camera::main();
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
