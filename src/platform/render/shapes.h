// Procedural sprite shapes as convex outlines, and the other polygons the painters share.
#pragma once

#include "platform/base/math.h"
#include "platform/render/painter.h"

#include <optional>
#include <string_view>
#include <vector>

namespace rt {

/// The outlines a SpriteRenderer can draw.
enum class SpriteShape { Box, Circle, Capsule, Triangle };

/// The shape of a scene-file name ("box", "circle", "capsule", "triangle"), or nothing.
[[nodiscard]] std::optional<SpriteShape> ShapeFromName(std::string_view name);
/// The scene-file name of a shape.
[[nodiscard]] std::string_view ShapeName(SpriteShape shape);

/// A shape of `size` (world units, w × h) centred on the origin, y up, counter-clockwise. Round parts use
/// `segments` edges for a full turn (at least 8). A capsule lies along its longer side; a triangle points up.
[[nodiscard]] std::vector<Vec2> TessellateShape(SpriteShape shape, Vec2 size, int segments);

/// A rounded rectangle's outline on the canvas, clockwise on screen; the radius is clamped to half the shorter
/// side, `segments` edges per full turn.
[[nodiscard]] std::vector<Vec2> RoundedRectOutline(Rect rect, float radius, int segments);

/// An ellipse's outline around `center` with radii `radii`, `segments` edges.
[[nodiscard]] std::vector<Vec2> EllipseOutline(Vec2 center, Vec2 radii, int segments);

}  // namespace rt
