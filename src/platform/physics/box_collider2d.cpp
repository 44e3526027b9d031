#include "platform/physics/box_collider2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace rt {

std::unique_ptr<b2Shape> BoxCollider2D::MakeShape(Vec2 scale) const {
    // Box2D refuses degenerate polygons; a box keeps at least a hair's width.
    constexpr float kMinHalfExtent = 0.005f;
    const float halfWidth = std::max(std::fabs(size.x * scale.x) * 0.5f, kMinHalfExtent);
    const float halfHeight = std::max(std::fabs(size.y * scale.y) * 0.5f, kMinHalfExtent);
    auto box = std::make_unique<b2PolygonShape>();
    box->SetAsBox(halfWidth, halfHeight, b2Vec2(offset.x * scale.x, offset.y * scale.y), 0.0f);
    return box;
}

}  // namespace rt
