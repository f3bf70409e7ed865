#pragma once

#include "platform/scene/Math.hpp"

namespace platform {

// A world-space axis-aligned box, as the game tests its tools against the face and the spots.
// Borders count as inside on every axis, so a flat box (zero depth in z) still contains points
// on its plane.
struct Bounds {
    Vec3 center{};
    Vec3 extents{};  // half the size on each axis

    [[nodiscard]] constexpr Vec3 min() const { return center - extents; }
    [[nodiscard]] constexpr Vec3 max() const { return center + extents; }
    [[nodiscard]] constexpr Vec3 size() const { return extents * 2.0f; }

    [[nodiscard]] constexpr bool contains(Vec3 p) const {
        const Vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z &&
               p.z <= hi.z;
    }
    [[nodiscard]] constexpr bool intersects(const Bounds& o) const {
        const Vec3 lo = min(), hi = max(), olo = o.min(), ohi = o.max();
        return lo.x <= ohi.x && hi.x >= olo.x && lo.y <= ohi.y && hi.y >= olo.y && lo.z <= ohi.z &&
               hi.z >= olo.z;
    }

    friend constexpr bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace platform
