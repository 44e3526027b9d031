// Registration of the physics components.
#pragma once

namespace rt {

class Registry;

/// Registers Rigidbody2D and BoxCollider2D.
void RegisterPhysics(Registry& registry);

}  // namespace rt
