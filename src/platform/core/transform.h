// Placement of a scene object: position, rotation about z and scale, relative to its parent.
#pragma once

#include "platform/base/math.h"

namespace rt {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner(owner) {}

    /// Position relative to the parent (world units).
    Vec3 localPosition;
    /// Rotation about z relative to the parent, in degrees, counter-clockwise.
    float localRotation = 0.0f;
    /// Scale relative to the parent; a negative x mirrors.
    Vec3 localScale{1.0f, 1.0f, 1.0f};

    /// Position in the world.
    [[nodiscard]] Vec3 Position() const;
    /// Moves the object to a world position.
    void SetPosition(Vec3 world);
    void SetPosition(Vec2 world) { SetPosition(Vec3{world.x, world.y, Position().z}); }
    /// Rotation in the world, in degrees.
    [[nodiscard]] float Rotation() const;
    /// Turns the object to a world rotation, in degrees.
    void SetRotation(float worldDegrees);
    /// Product of the scales from the root down to this object.
    [[nodiscard]] Vec3 LossyScale() const;

    /// Maps a point from this object's space into the world.
    [[nodiscard]] Vec2 TransformPoint(Vec2 local) const;
    /// Maps a world point into this object's space.
    [[nodiscard]] Vec2 InverseTransformPoint(Vec2 world) const;
    /// The object's right direction (+x) in the world, unit length.
    [[nodiscard]] Vec2 Right() const;

private:
    GameObject& owner;
};

}  // namespace rt
