/*
 * Gives the screen size, with the design size standing in when no renderer runs, and fits the
 * design's aspect into a given size.
 */
#include "platform/render/Screen.hpp"

#include "platform/render/Renderer.hpp"

namespace platform {

Vec2 screenSize() noexcept {
    const Renderer* r = renderer();
    return r ? r->screenSize() : designResolution;
}

ScreenRect letterbox(Vec2 size) noexcept {
    if (size.x <= 0 || size.y <= 0) return {};
    const float aspect = designResolution.x / designResolution.y;
    if (size.x > size.y * aspect) {
        // Too wide, so height limits: 2560x1080 gives w 1920 and x 320.
        const float w = size.y * aspect;
        return {(size.x - w) / 2, 0, w, size.y};
    }
    // Width limits here: 1920x1200 gives h 1080 and y 60.
    const float h = size.x / aspect;
    return {0, (size.y - h) / 2, size.x, h};
}

}  // namespace platform
