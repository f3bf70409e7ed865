/*
 * Works out where an anchored rectangle lies, first in its parent's units, then in the world and
 * on screen. Sizes are computed on demand by climbing the parents, so nothing is cached and a
 * change to an ancestor shows at the next call. Hit tests run the chain backwards, from a screen
 * point to local units.
 */
#include "platform/ui/RectTransform.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/Canvas.hpp"

namespace platform {

Vec2 RectTransform::parentSize() const {
    const GameObject* parent = gameObject().parent();
    if (!parent) return {};
    // The canvas is tested first, so it counts as design sized even if it also has a
    // RectTransform.
    if (parent->getComponent<Canvas>()) return designResolution;
    const auto* rect = parent->getComponent<RectTransform>();
    return rect ? rect->rectSize() : Vec2{};
}

Vec2 RectTransform::rectSize() const {
    const bool spanX = anchorMin.x != anchorMax.x, spanY = anchorMin.y != anchorMax.y;
    if (!spanX && !spanY) return size;
    const Vec2 p = parentSize();
    // Stretched over the whole of a parent 400 wide, a `size.x` of -20 leaves 380.
    return {spanX ? p.x * (anchorMax.x - anchorMin.x) + size.x : size.x,
            spanY ? p.y * (anchorMax.y - anchorMin.y) + size.y : size.y};
}

Vec2 RectTransform::centerInParent() const {
    const Vec3 local = transform().localPosition();
    if (anchorMin == Vec2{0.5f, 0.5f} && anchorMax == Vec2{0.5f, 0.5f}) return local.xy();
    const Vec2 p = parentSize();
    // The anchors' midpoint is measured from the parent's centre: both x anchors at 0 in a parent
    // 400 wide give -200, so a local x of 30 lands at -170.
    return {((anchorMin.x + anchorMax.x) / 2 - 0.5f) * p.x + local.x,
            ((anchorMin.y + anchorMax.y) / 2 - 0.5f) * p.y + local.y};
}

Vec3 RectTransform::worldCenter() const {
    const Vec2 c = centerInParent();
    const Transform* parent = transform().parent();
    const Vec3 inParent{c.x, c.y, transform().localPosition().z};
    // The point goes through the parent's transform, because anchors can place the centre away
    // from this object's own transform position.
    return parent ? parent->transformPoint(inParent) : inParent;
}

Vec2 RectTransform::worldSize() const {
    const Vec2 s = rectSize();
    const Vec3 scale = transform().lossyScale();
    return {s.x * scale.x, s.y * scale.y};
}

Vec2 RectTransform::screenToLocal(Vec2 screen, const CameraView& view) const {
    const Vec3 w = view.toWorld(screen);
    const Vec3 c = worldCenter();
    // Rotation is undone before scale, the reverse of how the rectangle is placed in the world.
    const Vec2 d = rotated({w.x - c.x, w.y - c.y}, -transform().eulerAngles().z);
    const Vec3 scale = transform().lossyScale();
    return {scale.x != 0 ? d.x / scale.x : 0, scale.y != 0 ? d.y / scale.y : 0};
}

bool RectTransform::containsScreen(Vec2 screen, const CameraView& view) const {
    // A widget shrunk to nothing (a closed pop-up) covers no point at all.
    const Vec3 scale = transform().lossyScale();
    // This must precede screenToLocal, which returns 0 on an axis without scale and would make the
    // point look inside.
    if (scale.x == 0 || scale.y == 0) return false;
    const Vec2 local = screenToLocal(screen, view);
    const Vec2 half = rectSize() * 0.5f;
    return std::abs(local.x) <= std::abs(half.x) && std::abs(local.y) <= std::abs(half.y);
}

ScreenRect RectTransform::screenRect(const CameraView& view) const {
    const Vec3 c = worldCenter();
    const Vec2 half = worldSize() * 0.5f;
    const float angle = transform().eulerAngles().z;
    // The box starts inside out so that the first corner replaces all four limits.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Vec2 corner : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}}) {
        const Vec2 d = rotated({corner.x * half.x, corner.y * half.y}, angle);
        const Vec2 s = view.toScreen({c.x + d.x, c.y + d.y, 0});
        x0 = std::min(x0, s.x);
        y0 = std::min(y0, s.y);
        x1 = std::max(x1, s.x);
        y1 = std::max(y1, s.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void RectTransform::validate(FieldContext& ctx) const {
    // NaN fails these comparisons, so it is reported too.
    auto inUnit = [](Vec2 v) { return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1; };
    if (!inUnit(anchorMin) || !inUnit(anchorMax) || anchorMin.x > anchorMax.x ||
        anchorMin.y > anchorMax.y)
        ctx.error("anchors must lie in 0..1 with anchorMin at most anchorMax");
}

}  // namespace platform
