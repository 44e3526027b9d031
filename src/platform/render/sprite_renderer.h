// A procedural sprite: a filled shape of a colour, placed, turned and mirrored by its object's transform.
#pragma once

#include "platform/base/math.h"
#include "platform/core/codec.h"
#include "platform/core/component.h"
#include "platform/render/shapes.h"

#include <vector>

namespace rt {

class SpriteRenderer : public Component {
public:
    /// "box", "circle", "capsule" or "triangle".
    SpriteShape shape = SpriteShape::Box;
    /// Width and height, in world units (before the object's scale).
    Vec2 size{1.0f, 1.0f};
    /// Fill colour, straight alpha.
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Higher orders are drawn over lower ones; equal orders keep hierarchy order.
    int sortingOrder = 0;
    /// Mirrors the shape left to right (on top of a negative scale).
    bool flipX = false;

    /// The shape's outline in world units, after the object's transform; `segments` edges per full turn.
    [[nodiscard]] std::vector<Vec2> WorldOutline(int segments) const;
};

/// Scene files name shapes by text; anything else is a field error listing the names.
template <>
struct Codec<SpriteShape> {
    static void Read(const Json& in, SpriteShape& out, ReadContext&);
    static Json Write(SpriteShape shape, const Registry&);
};

}  // namespace rt
