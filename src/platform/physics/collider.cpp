/*
 * Enters the shape into the runtime's physics world while enabled, and leaves through the stored
 * world pointer.
 */
#include "platform/physics/collider.h"

#include "platform/core/runtime.h"
#include "platform/physics/physics_world.h"

namespace rt {

void Collider::OnEnable() {
    if (auto* physics = GetRuntime().GetSystem<PhysicsWorld>()) physics->Attach(*this);
}

void Collider::OnDisable() {
    if (world) world->Detach(*this);
}

}  // namespace rt
