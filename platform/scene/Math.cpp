/*
 * Implements rotation arithmetic: quaternions built from Euler angles and read back, vectors
 * turned by them, and angles wrapped. Callers deal in degrees, and radians stay inside. A turn
 * about z alone has a short path in both directions.
 */
#include "platform/scene/Math.hpp"

#include <cmath>

namespace platform {

namespace {

// The axis must have unit length. A quaternion holds half the angle: 180 degrees about z gives a
// half of pi/2, so z is 1 and w about 0.
Quat axisAngle(float ax, float ay, float az, float degrees) {
    const float half = degrees * degToRad * 0.5f;
    // No turn, as on most objects: the sine of zero is itself and its cosine one.
    if (half == 0) return {ax * half, ay * half, az * half, 1};
    const float s = std::sin(half);
    return {ax * s, ay * s, az * s, std::cos(half)};
}
}  // namespace

Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat Quat::fromEuler(Vec3 degrees) {
    if (degrees.x == 0 && degrees.y == 0) return axisAngle(0, 0, 1, degrees.z);
    return axisAngle(0, 1, 0, degrees.y) * axisAngle(1, 0, 0, degrees.x) *
           axisAngle(0, 0, 1, degrees.z);
}

Vec3 Quat::toEuler() const {
    if (x == 0 && y == 0) {
        return {0, 0, normalizeAngle(2.0f * std::atan2(z, w) * radToDeg)};
    }
    // Inverse of y * x * z: pitch from the rotated forward's y, then yaw and roll.
    const float sinX = 2.0f * (w * x - y * z);
    float ex, ey, ez;
    // Near a pitch of 90 degrees either way, yaw and roll turn about the same axis. Roll is set to
    // 0 and yaw takes the whole turn; this also keeps asin below within its domain.
    if (std::fabs(sinX) >= 0.99999f) {
        ex = std::copysign(90.0f, sinX);
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * radToDeg;
        ez = 0;
    } else {
        ex = std::asin(sinX) * radToDeg;
        ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y)) * radToDeg;
        ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z)) * radToDeg;
    }
    return {normalizeAngle(ex), normalizeAngle(ey), normalizeAngle(ez)};
}

Vec3 Quat::rotate(Vec3 v) const {
    // v + 2w(q x v) + 2 q x (q x v)
    const Vec3 q{x, y, z};
    auto cross = [](Vec3 a, Vec3 b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    const Vec3 t = cross(q, v) * 2.0f;
    // This short form holds only for unit quaternions.
    return v + t * w + cross(q, t);
}

float normalizeAngle(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    // Adding 360 to a tiny negative such as -1e-9 rounds to exactly 360, which must become 0.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

float deltaAngle(float from, float to) {
    float d = normalizeAngle(to - from);
    // From 10 to 350 the wrapped difference is 340, which becomes -20; from 350 to 10 it is 20 and
    // stays.
    if (d > 180.0f) d -= 360.0f;
    return d;
}

Vec2 rotated(Vec2 v, float degrees) {
    const float r = degrees * degToRad;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace platform
