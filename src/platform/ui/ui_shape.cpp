/*
 * Ties the shapes to their scene-file names and draws them with a Painter. One table serves both
 * directions of the lookup, and the codec reads through it, so names that are written can be read
 * back. Drawing works from the shorter side of the rectangle, which bounds every corner radius.
 */
#include "platform/ui/ui_shape.h"

#include "platform/ui/ui_style.h"

#include <algorithm>
#include <array>
#include <utility>

namespace rt {
namespace {

// A new shape needs a row and a larger count here, a case in DrawUiShape and its name in the
// codec's error text. Without a row it would be written as "rect".
constexpr std::array<std::pair<std::string_view, UiShape>, 5> kShapeNames{{{"rect", UiShape::Rect},
                                                                           {"rounded", UiShape::Rounded},
                                                                           {"circle", UiShape::Circle},
                                                                           {"panel", UiShape::Panel},
                                                                           {"bar", UiShape::Bar}}};

}  // namespace

std::string_view UiShapeName(UiShape shape) {
    for (const auto& [name, s] : kShapeNames) {
        if (s == shape) return name;
    }
    return "rect";
}

std::optional<UiShape> UiShapeFromName(std::string_view name) {
    for (const auto& [n, s] : kShapeNames) {
        if (n == name) return s;
    }
    return std::nullopt;
}

void DrawUiShape(Painter& painter, UiShape shape, Rect rect, Color color) {
    const float shortSide = std::min(rect.w, rect.h);
    switch (shape) {
        case UiShape::Rect:
            painter.FillRect(rect, color);
            break;
        case UiShape::Rounded:
            // The cap keeps opposite corners from overlapping: a rectangle 20 units high gets
            // radius 10, not 14.
            painter.FillRect(rect, color, std::min(ui_style::kCornerRadius, shortSide * 0.5f));
            break;
        case UiShape::Circle:
            painter.FillCircle(rect.Center(), shortSide * 0.5f, color);
            break;
        case UiShape::Panel: {
            const float radius = std::min(ui_style::kCornerRadius * 1.5f, shortSide * 0.5f);
            painter.FillRect(rect, color, radius);
            // The border's alpha is multiplied by the fill's so that both fade together, and the
            // shared radius keeps the line on the fill's edge.
            painter.StrokeRect(rect, ui_style::Faded(ui_style::kPanelBorder, color.a), ui_style::kBorderWidth, radius);
            break;
        }
        case UiShape::Bar:
            painter.FillRect(rect, color, shortSide * 0.5f);
            break;
    }
}

void Codec<UiShape>::Read(const Json& in, UiShape& out, ReadContext&) {
    if (!in.is_string()) FailType("a shape name", in);
    const auto shape = UiShapeFromName(in.get<std::string>());
    if (!shape) throw FieldError("expected \"rect\", \"rounded\", \"circle\", \"panel\" or \"bar\", got " + in.dump());
    // Reached only for a known name, so an unknown one leaves the old value untouched.
    out = *shape;
}

}  // namespace rt
