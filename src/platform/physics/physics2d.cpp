/*
 * Forwards circle queries to the runtime's physics world; without one, the single query gives
 * nullptr and the other an empty list, so callers need not check for a world first.
 */
#include "platform/physics/physics2d.h"

#include "platform/core/runtime.h"
#include "platform/physics/physics_world.h"

namespace rt {

Collider* Physics2D::OverlapCircle(Runtime& runtime, Vec2 center, float radius, LayerMask mask) {
    const PhysicsWorld* world = runtime.GetSystem<PhysicsWorld>();
    return world ? world->OverlapCircle(center, radius, mask) : nullptr;
}

std::vector<Collider*> Physics2D::OverlapCircleAll(Runtime& runtime, Vec2 center, float radius, LayerMask mask) {
    const PhysicsWorld* world = runtime.GetSystem<PhysicsWorld>();
    return world ? world->OverlapCircleAll(center, radius, mask) : std::vector<Collider*>{};
}

}  // namespace rt
