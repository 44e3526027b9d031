/*
 * Makes the two physics components known to the registry, each with the fields listed for it.
 */
#include "platform/physics/register_physics.h"

#include "platform/core/registry.h"
#include "platform/physics/box_collider2d.h"
#include "platform/physics/rigidbody2d.h"

namespace rt {

void RegisterPhysics(Registry& registry) {
    // The private world and link pointers stay off the list.
    RT_COMPONENT(Rigidbody2D, RT_FIELD(bodyType), RT_FIELD(gravityScale), RT_FIELD(mass), RT_FIELD(velocity),
                 RT_FIELD(freezeRotation));
    RT_COMPONENT(BoxCollider2D, RT_FIELD(size), RT_FIELD(offset), RT_FIELD(isTrigger), RT_FIELD(friction));
}

}  // namespace rt
