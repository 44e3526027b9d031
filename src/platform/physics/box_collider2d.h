// A box-shaped collider, axis-aligned with its object.
#pragma once

#include "platform/physics/collider.h"

namespace rt {

class BoxCollider2D : public Collider {
public:
    /// Width and height, world units (scaled with the object).
    Vec2 size{1.0f, 1.0f};

    [[nodiscard]] std::unique_ptr<b2Shape> MakeShape(Vec2 scale) const override;
};

}  // namespace rt
