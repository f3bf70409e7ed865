/*
 * Sizes the box on top of the placement that placeShape works out, and reports negative sizes.
 */
#include "platform/physics/BoxCollider2D.hpp"

#include <cmath>

#include "platform/scene/Reflection.hpp"

namespace platform {

ColliderShape BoxCollider2D::worldShape() const {
    Vec2 scale;
    ColliderShape shape = placeShape(ColliderShape::Kind::Box, scale);
    // Size (2, 1) at scale (3, -1) gives half size (3, 0.5).
    shape.halfSize = {std::abs(size.x) * scale.x * 0.5f, std::abs(size.y) * scale.y * 0.5f};
    return shape;
}

void BoxCollider2D::validate(FieldContext& ctx) const {
    if (size.x < 0 || size.y < 0) {
        FieldContext::Scope scope(ctx, ".size");
        ctx.error("a box's size cannot be negative");
    }
}

}  // namespace platform
