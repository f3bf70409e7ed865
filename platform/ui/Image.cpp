/*
 * Draws a UI rectangle as a sprite or plain colour, whole or partly filled. Drawing takes the
 * centre, size and angle from the transforms, then either cuts a horizontal strip or builds a
 * radial fan of triangles whose outer points lie on the rectangle's border. The fill amount is
 * kept within 0..1, which both paths rely on.
 */
#include "platform/ui/Image.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace platform {

namespace {
constexpr float pi = std::numbers::pi_v<float>;

// Where a ray from the centre at `angle` (radians, clockwise from up) leaves a box of half
// extents `half`.
Vec2 onBorder(float angle, Vec2 half) {
    const Vec2 d{std::sin(angle), std::cos(angle)};
    const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
    const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
    const float t = std::min(tx, ty);
    return {d.x * t, d.y * t};
}
}  // namespace

void Image::setFillAmount(float amount) noexcept {
    // NaN is caught first because clamp would let it through.
    fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

// Without a rectangle or sprite the size stays as it is. A sprite 64 pixels wide at 50 pixels per
// unit becomes 128 wide.
void Image::setNativeSize() {
    RectTransform* r = rect();
    if (!r || !sprite) return;
    // Design pixels are sprite pixels at 100 per world unit.
    r->size = sprite.pixelSize() * (100.0f / sprite.data()->pixelsPerUnit);
}

void Image::drawUi(DrawContext& ctx, const RectTransform& rect, Color tint) {
    const Color c = multiply(color, tint);
    if (c.a <= 0) return;
    const Vec3 center = rect.worldCenter();
    const Vec2 size = rect.worldSize();
    const float angle = transform().eulerAngles().z;
    const bool filled = type == Type::Filled;
    if (filled && fillAmount_ <= 0) return;

    if (!filled || fillMethod == FillMethod::Horizontal) {
        if (sprite && (!filled || fillAmount_ >= 1)) {
            ctx.drawSprite(sprite, center, size, angle, c);
            return;
        }
        const float f = filled ? fillAmount_ : 1.0f;
        const bool fromRight = filled && fillOrigin == 1;
        // Moves the centre so the kept strip stays against its starting edge: width 100 filled to
        // 0.25 from the left shifts by -37.5, covering -50 to -25.
        const float shift = (fromRight ? 1 : -1) * (1 - f) * size.x / 2;
        const Vec2 d = rotated({shift, 0}, angle);
        const Vec3 partCenter{center.x + d.x, center.y + d.y, center.z};
        const Vec2 partSize{size.x * f, size.y};
        if (sprite) {
            // The texture is cut by the same share as the strip, so the picture is cropped and not
            // squeezed.
            const UvRect uv = fromRight ? UvRect{1 - f, 0, 1, 1} : UvRect{0, 0, f, 1};
            ctx.drawSprite(sprite, partCenter, partSize, angle, c, uv);
            return;
        }
        const Vec2 h = partSize * 0.5f;
        Vertex q[4];
        const Vec2 corners[4] = {{-h.x, h.y}, {h.x, h.y}, {h.x, -h.y}, {-h.x, -h.y}};
        for (int i = 0; i < 4; ++i) {
            const Vec2 p = rotated(corners[i], angle);
            q[i] = {{partCenter.x + p.x, partCenter.y + p.y}, c, {}};
        }
        const Vertex tris[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
        ctx.drawTriangles(sprite, tris);
        return;
    }

    // Radial: a fan from the centre, clockwise from the top, with the corners kept so the
    // shape stays the rectangle's.
    const Vec2 half = size * 0.5f;
    const float sweep = fillAmount_ * 2 * pi;
    // The border angles rise from 0 to the sweep, taking in the corners passed on the way. A
    // square filled to 0.5 gives 0, pi/4, 3pi/4 and pi, hence three triangles.
    std::vector<float> angles{0};
    const float cornerAngle = std::atan2(std::abs(half.x), std::abs(half.y));
    for (float corner : {cornerAngle, pi - cornerAngle, pi + cornerAngle, 2 * pi - cornerAngle})
        if (corner < sweep) angles.push_back(corner);
    angles.push_back(sweep);
    std::vector<Vertex> tris;
    auto vertexAt = [&](Vec2 local) {
        const Vec2 p = rotated(local, angle);
        // Texture v runs downwards while local y runs up, hence the minus. A side of zero length
        // maps to the texture's middle instead of dividing by zero.
        const Vec2 uv{0.5f + (half.x != 0 ? local.x / (2 * half.x) : 0),
                      0.5f - (half.y != 0 ? local.y / (2 * half.y) : 0)};
        return Vertex{{center.x + p.x, center.y + p.y}, c, uv};
    };
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        tris.push_back(vertexAt({0, 0}));
        tris.push_back(vertexAt(onBorder(angles[i], half)));
        tris.push_back(vertexAt(onBorder(angles[i + 1], half)));
    }
    ctx.drawTriangles(sprite, tris, std::abs(size.y) * ctx.view().pixelsPerUnit);
}

}  // namespace platform
