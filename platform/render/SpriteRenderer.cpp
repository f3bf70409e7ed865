/*
 * Places a sprite in the world from its object's transform, both as a box and as a draw call. Both
 * paths start from the same pivot offset and do nothing with the sprite's data until they know
 * there is a sprite.
 */
#include "platform/render/SpriteRenderer.hpp"

#include <algorithm>

namespace platform {

namespace {
// The sprite's centre relative to the object's origin, in the object's local units.
Vec3 pivotOffset(const Sprite& sprite) {
    const Vec2 size = sprite.worldSize();
    const Vec2 pivot = sprite.data()->pivot;
    // A centred pivot (0.5, 0.5) gives no offset; a pivot of (0, 0) on a 2 x 1 sprite gives (1,
    // 0.5).
    return {(0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y, 0};
}
}  // namespace

RenderBounds SpriteRenderer::bounds() const {
    const Transform& t = transform();
    if (!sprite) return {t.position(), t.position()};
    const Vec2 half = sprite.worldSize() * 0.5f;
    const Vec3 c = pivotOffset(sprite);
    Vec3 lo{1e30f, 1e30f, 0}, hi{-1e30f, -1e30f, 0};
    // Rotation can make any corner the outermost one, so all four are transformed before taking
    // the extremes.
    for (const Vec2 corner : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}}) {
        const Vec3 p = t.transformPoint(c + Vec3{corner.x * half.x, corner.y * half.y, 0});
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), 0};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), 0};
    }
    lo.z = hi.z = t.position().z;
    return {lo, hi};
}

void SpriteRenderer::draw(DrawContext& ctx) {
    if (!sprite) return;
    const Transform& t = transform();
    const Vec3 scale = t.lossyScale();
    const Vec2 size = sprite.worldSize();
    ctx.drawSprite(sprite, t.transformPoint(pivotOffset(sprite)),
                   {size.x * scale.x, size.y * scale.y}, t.eulerAngles().z, color, {}, flipX,
                   flipY);
}

}  // namespace platform
