/*
 * Places a sprite's local outline in the world through its object's transform, and converts shape
 * kinds to and from scene-file names, rejecting values that are not a known name.
 */
#include "platform/render/sprite_renderer.h"

#include "platform/core/transform.h"

namespace rt {

std::vector<Vec2> SpriteRenderer::WorldOutline(int segments) const {
    std::vector<Vec2> points = TessellateShape(shape, size, segments);
    const Transform& transform = GetTransform();
    for (Vec2& p : points) {
        // Mirrored before the transform, so the flip is about the shape's own axis; it also
        // reverses the winding.
        if (flipX) p.x = -p.x;
        p = transform.TransformPoint(p);
    }
    return points;
}

void Codec<SpriteShape>::Read(const Json& in, SpriteShape& out, ReadContext&) {
    if (!in.is_string()) FailType("a shape name", in);
    const auto shape = ShapeFromName(in.get_ref<const std::string&>());
    if (!shape)
        throw FieldError("unknown shape " + in.dump() + "; expected \"box\", \"circle\", \"capsule\" or \"triangle\"");
    out = *shape;
}

Json Codec<SpriteShape>::Write(SpriteShape shape, const Registry&) {
    return std::string(ShapeName(shape));
}

}  // namespace rt
