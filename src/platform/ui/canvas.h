// The root of a screen-space hierarchy: its children are laid out on the 1280×720 reference canvas (y down).
#pragma once

#include "platform/core/component.h"
#include "platform/render/painter.h"

namespace rt {

/// The reference canvas size, in canvas units; the renderer scales it to the window.
inline constexpr float kCanvasWidth = 1280.0f;
inline constexpr float kCanvasHeight = 720.0f;

class Canvas : public Component, public CanvasOrder {
public:
    /// Canvases with a lower order are drawn first (a world object's floating bar under the screen's controls).
    int sortingOrder = 0;

    [[nodiscard]] int DrawOrder() const override { return sortingOrder; }
};

/// The whole reference canvas.
[[nodiscard]] constexpr Rect CanvasBounds() {
    return {0.0f, 0.0f, kCanvasWidth, kCanvasHeight};
}
/// The canvas rectangle an object covers: its RectTransform's, the canvas for a Canvas, else its parent's (an
/// object under a canvas without a RectTransform fills its parent).
[[nodiscard]] Rect CanvasRect(const GameObject& object);
/// True when the object is a Canvas or lies under one.
[[nodiscard]] bool IsOnCanvas(const GameObject& object);

}  // namespace rt
