#pragma once

#include <numbers>

#include <cmath>

namespace platform {

struct Vec2 {
    float x = 0, y = 0;

    friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y) {}

    [[nodiscard]] constexpr Vec2 xy() const { return {x, y}; }
    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y + z * z); }

    friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vec3 operator*(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    friend constexpr bool operator==(Vec3, Vec3) = default;
};

// Component-wise division that leaves an axis alone when the divisor is zero, so a collapsed
// parent scale never produces infinities in a child.
[[nodiscard]] constexpr Vec3 safeDivide(Vec3 a, Vec3 b) {
    return {b.x != 0 ? a.x / b.x : a.x, b.y != 0 ? a.y / b.y : a.y, b.z != 0 ? a.z / b.z : a.z};
}

[[nodiscard]] constexpr float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
[[nodiscard]] constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t)};
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    friend constexpr bool operator==(Color, Color) = default;
};

[[nodiscard]] constexpr Color lerp(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

// Rotations compose as quaternions; Euler angles (degrees) are applied z, then x, then y, the
// usual order for a y-up world, so a 2D rotation is just the z angle.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    [[nodiscard]] static Quat fromEuler(Vec3 degrees);
    [[nodiscard]] Vec3 toEuler() const;
    [[nodiscard]] Quat inverse() const { return {-x, -y, -z, w}; }
    [[nodiscard]] Vec3 rotate(Vec3 v) const;

    friend Quat operator*(Quat a, Quat b);
};

// Angle in degrees brought into [0, 360).
[[nodiscard]] float normalizeAngle(float degrees);
// Signed shortest turn from one angle to another, in (-180, 180].
[[nodiscard]] float deltaAngle(float from, float to);

// Degrees to radians and back; every angle in scene data is in degrees.
inline constexpr float degToRad = std::numbers::pi_v<float> / 180.0f;
inline constexpr float radToDeg = 180.0f / std::numbers::pi_v<float>;

// `v` turned counter-clockwise by `degrees`.
[[nodiscard]] Vec2 rotated(Vec2 v, float degrees);

}  // namespace platform
