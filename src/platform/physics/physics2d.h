// Physics queries for game code, through the runtime's physics world.
#pragma once

#include "platform/base/math.h"
#include "platform/core/layers.h"

#include <vector>

namespace rt {

class Collider;
class Runtime;

class Physics2D {
public:
    /// A shape on a layer in `mask` overlapping the circle (world units), or nullptr (also without a physics world).
    [[nodiscard]] static Collider* OverlapCircle(Runtime& runtime, Vec2 center, float radius,
                                                 LayerMask mask = LayerMask::All());
    /// Every shape on a layer in `mask` overlapping the circle.
    [[nodiscard]] static std::vector<Collider*> OverlapCircleAll(Runtime& runtime, Vec2 center, float radius,
                                                                 LayerMask mask = LayerMask::All());
};

}  // namespace rt
