// The base of every shape that gives an object's body its outline. An object with a collider and no rigidbody is
// static. A trigger shape does not push; it reports shapes that enter it.
#pragma once

#include "platform/base/math.h"
#include "platform/core/component.h"

#include <memory>

class b2Shape;
class b2Fixture;

namespace rt {

class PhysicsWorld;
struct PhysicsBody;

class Collider : public Component {
public:
    /// Reports entering shapes instead of pushing them.
    bool isTrigger = false;
    /// Centre of the shape relative to the object, world units (scaled with the object).
    Vec2 offset;
    /// Friction against other shapes, 0 (ice) and up.
    float friction = 0.4f;

    /// True while the shape is in the physics world.
    [[nodiscard]] bool IsSimulated() const { return fixture != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

    /// The shape in body space, for an object scaled by `scale` (absolute values).
    [[nodiscard]] virtual std::unique_ptr<b2Shape> MakeShape(Vec2 scale) const = 0;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world = nullptr;  // the world this shape joined, until it leaves
    PhysicsBody* link = nullptr;    // owned by the world
    b2Fixture* fixture = nullptr;   // owned by the body
};

}  // namespace rt
