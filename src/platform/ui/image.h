// A procedural picture: a shape filled with a colour.
#pragma once

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/render/painter.h"
#include "platform/ui/ui_shape.h"

namespace rt {

class Image : public Component, public CanvasDrawable {
public:
    UiShape sprite = UiShape::Rect;  ///< "rect", "rounded", "circle", "panel" or "bar"
    Color color;
    /// When non-zero, the picture's size (canvas units) centred in its rectangle; [0, 0] fills the rectangle.
    Vec2 size;

    /// Where the picture is drawn on the canvas.
    [[nodiscard]] Rect DrawRect() const;
    void DrawOnCanvas(Painter& painter) override;
};

}  // namespace rt
