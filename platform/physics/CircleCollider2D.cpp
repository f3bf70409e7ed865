/*
 * Sizes the circle on top of the placement that placeShape works out, and reports a negative
 * radius.
 */
#include "platform/physics/CircleCollider2D.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene/Reflection.hpp"

namespace platform {

ColliderShape CircleCollider2D::worldShape() const {
    Vec2 scale;
    ColliderShape shape = placeShape(ColliderShape::Kind::Circle, scale);
    // Radius 0.5 at scale (2, -3) gives 1.5.
    shape.radius = std::abs(radius) * std::max(scale.x, scale.y);
    return shape;
}

void CircleCollider2D::validate(FieldContext& ctx) const {
    if (radius < 0) {
        FieldContext::Scope scope(ctx, ".radius");
        ctx.error("a circle's radius cannot be negative");
    }
}

}  // namespace platform
