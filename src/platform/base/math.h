// Small value types shared by the runtime and the game: positions, sizes and colours.
#pragma once

#include <cmath>

namespace rt {

/// A 2D vector in world units (metres) or screen units, by context.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2, Vec2) = default;
    [[nodiscard]] float Length() const { return std::sqrt(x * x + y * y); }
};

/// A 3D vector; the game is 2D, z only orders drawing.
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3, Vec3) = default;
    [[nodiscard]] Vec2 XY() const { return {x, y}; }
};

/// `from` moved straight towards `to` by at most `maxDistance`, never past it.
[[nodiscard]] inline Vec2 MoveTowards(Vec2 from, Vec2 to, float maxDistance) {
    const Vec2 toTarget = to - from;
    const float distance = toTarget.Length();
    if (distance <= maxDistance || distance == 0.0f) return to;
    return from + toTarget * (maxDistance / distance);
}

/// The unit direction of a rotation about z, in degrees counter-clockwise from +x.
[[nodiscard]] inline Vec2 DirectionOf(float degrees) {
    const float radians = degrees * 0.017453292519943295f;
    return {std::cos(radians), std::sin(radians)};
}

/// A colour with straight alpha, each channel in 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    friend bool operator==(Color, Color) = default;
};

}  // namespace rt
