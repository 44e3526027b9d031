// The procedural looks an Image or a Button can take, as scene files name them, and how they are drawn.
#pragma once

#include "platform/core/codec.h"
#include "platform/render/painter.h"

#include <optional>
#include <string_view>

namespace rt {

enum class UiShape {
    Rect,     ///< "rect": a plain rectangle
    Rounded,  ///< "rounded": a rectangle with rounded corners
    Circle,   ///< "circle": the largest circle inside the rectangle
    Panel,    ///< "panel": a rounded rectangle with a light border (backgrounds of menus)
    Bar,      ///< "bar": a capsule, rounded by half its height (bars, pills)
};

/// The scene-file name of a shape.
[[nodiscard]] std::string_view UiShapeName(UiShape shape);
/// The shape of a scene-file name, or nothing.
[[nodiscard]] std::optional<UiShape> UiShapeFromName(std::string_view name);
/// Draws a shape filling a rectangle.
void DrawUiShape(Painter& painter, UiShape shape, Rect rect, Color color);

template <>
struct Codec<UiShape> {
    static void Read(const Json& in, UiShape& out, ReadContext& ctx);
    static Json Write(UiShape v, const Registry&) { return std::string(UiShapeName(v)); }
};

}  // namespace rt
