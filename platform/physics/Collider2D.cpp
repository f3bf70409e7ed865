/*
 * Places colliders in the world and answers box and point queries from that placement. A derived
 * worldShape calls placeShape for the common part and adds its own size; bounds and overlapPoint
 * call worldShape afresh, so no shape is cached here. Enabling and disabling register the collider
 * with the physics service, if there is one.
 */
#include "platform/physics/Collider2D.hpp"

#include <algorithm>
#include <cmath>

#include "platform/Engine.hpp"
#include "platform/physics/PhysicsService.hpp"

namespace platform {

namespace {
PhysicsService* physicsService() {
    Engine* e = Engine::currentOrNull();
    return e ? e->find<PhysicsService>() : nullptr;
}

Vec2 rotate(Vec2 v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}
}  // namespace

// Leaves halfSize and radius at zero for the caller to fill in, using the scale magnitudes
// returned through `scale`.
ColliderShape Collider2D::placeShape(ColliderShape::Kind kind, Vec2& scale) const {
    const Transform::Placement placed = transform().placement();
    const Vec3 position = placed.position;
    const Vec3 lossy = placed.scale;
    // The angle of the object's x axis in the plane.
    const Vec3 xAxis = placed.rotation.rotate({1, 0, 0});
    ColliderShape shape;
    shape.kind = kind;
    shape.angle = std::atan2(xAxis.y, xAxis.x);
    shape.position = position.xy();
    shape.z = position.z;
    scale = {std::abs(lossy.x), std::abs(lossy.y)};
    // A mirrored object mirrors where the shape sits, not the shape itself.
    shape.localCenter = {offset.x * lossy.x, offset.y * lossy.y};
    // At position (5, 5) and a quarter turn, a local centre of (1, 0) lands at (5, 6).
    shape.center = shape.position + rotate(shape.localCenter, shape.angle);
    return shape;
}

Bounds Collider2D::bounds() const {
    const ColliderShape s = worldShape();
    Vec3 extents;
    if (s.kind == ColliderShape::Kind::Circle) {
        extents = {s.radius, s.radius, 0};
    } else {
        const float c = std::abs(std::cos(s.angle)), n = std::abs(std::sin(s.angle));
        // The smallest upright box around the turned one: half size (2, 1) at a quarter turn gives
        // (1, 2).
        extents = {c * s.halfSize.x + n * s.halfSize.y, n * s.halfSize.x + c * s.halfSize.y, 0};
    }
    return {{s.center.x, s.center.y, s.z}, extents};
}

bool Collider2D::overlapPoint(Vec2 world) const {
    const ColliderShape s = worldShape();
    // Turning the point back by the angle lets the box test compare along its own axes.
    const Vec2 d = rotate(world - s.center, -s.angle);
    if (s.kind == ColliderShape::Kind::Circle) return d.x * d.x + d.y * d.y <= s.radius * s.radius;
    return std::abs(d.x) <= s.halfSize.x && std::abs(d.y) <= s.halfSize.y;
}

void Collider2D::OnEnable() {
    if (PhysicsService* physics = physicsService()) physics->add(*this);
}

void Collider2D::OnDisable() {
    if (PhysicsService* physics = physicsService()) physics->remove(*this);
}

}  // namespace platform
