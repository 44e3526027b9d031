// A body that moves its object: dynamic (forces, gravity, contacts), kinematic (its velocity only) or static.
//
// The fields are read every physics step, so game code may write them directly; `velocity` always holds the
// body's velocity after the last step. Without a collider a dynamic body still falls, with mass `mass`.
#pragma once

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/physics/body_type.h"

namespace rt {

class PhysicsWorld;
struct PhysicsBody;

class Rigidbody2D : public Component {
public:
    /// How the body moves.
    BodyType bodyType = BodyType::Dynamic;
    /// Factor on the world's gravity for this body.
    float gravityScale = 1.0f;
    /// Mass in kilograms (dynamic bodies); the shapes' areas spread it.
    float mass = 1.0f;
    /// Linear velocity, metres per second: the start velocity in scene data, the current one afterwards.
    Vec2 velocity;
    /// Keeps the body upright. On by default: the game's characters, shots and crates never tip over.
    bool freezeRotation = true;

    /// The current linear velocity, metres per second.
    [[nodiscard]] Vec2 Velocity() const;
    /// Sets the linear velocity at once, metres per second.
    void SetVelocity(Vec2 newVelocity);
    /// True while the body is in the physics world (its object active and this component enabled).
    [[nodiscard]] bool IsSimulated() const { return link != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world = nullptr;  // the world this body joined, until it leaves
    PhysicsBody* link = nullptr;    // owned by the world
};

}  // namespace rt
