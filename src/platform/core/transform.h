// Placement of a scene object: position, rotation about z and scale, relative to its parent.
#pragma once

#include "platform/base/math.h"

#include <cstdint>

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
    /// The object's right direction (+x) in the world, unit length.
    [[nodiscard]] Vec2 Right() const;

private:
    friend class GameObject;

    // The world matrix (x' = a x + c y + tx, y' = b x + d y + ty) and world z of this transform, kept while neither
    // its own fields nor a parent's change. The fields are public and written directly (physics, the loader, game
    // code), so a change is found by comparing them with the values the placement was made from; a parent's change
    // shows as a new revision of the parent, which its children compare with the one they were made from.
    struct Placement {
        Vec3 position;
        float rotation = 0.0f;
        Vec3 scale;
        const Transform* parent = nullptr;
        uint64_t parentRevision = 0;
        float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        bool matrixMade = false;  // the matrix is made on first use: most objects only need z and the parent's
        float z = 0.0f;
    };
    // Brings `placement` up to date (except the matrix) and returns its revision.
    uint64_t Revision() const;
    // Remakes `placement` (except the matrix) from the fields, `parent` and its revision.
    void Remake(const Transform* parent, uint64_t parentRevision) const;
    // Brings `placement` up to date, matrix included.
    const Placement& World() const;
    // Makes the matrix of `placement` from the whole chain.
    void MakeMatrix() const;
    // Forgets the placement: the object moved to another parent.
    void Forget() const { known = false; }

    GameObject& owner;
    mutable Placement placement;
    mutable uint64_t revision = 0;
    mutable bool known = false;
};

}  // namespace rt
