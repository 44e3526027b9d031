/*
 * Reads and writes a body's velocity whether or not it is simulated: with a link the Box2D body
 * answers, without one the `velocity` field does.
 */
#include "platform/physics/rigidbody2d.h"

#include "platform/core/runtime.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"

namespace rt {

Vec2 Rigidbody2D::Velocity() const {
    if (!link) return velocity;
    const b2Vec2 v = link->body->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 newVelocity) {
    velocity = newVelocity;
    if (!link) return;
    link->body->SetLinearVelocity(b2Vec2(newVelocity.x, newVelocity.y));
    link->appliedVelocity = newVelocity;
}

void Rigidbody2D::OnEnable() {
    if (auto* physics = GetRuntime().GetSystem<PhysicsWorld>()) physics->Attach(*this);
}

void Rigidbody2D::OnDisable() {
    // Null when there was no physics system to join, so there is nothing to leave.
    if (world) world->Detach(*this);
}

}  // namespace rt
