/*
 * Computes the canvas's place in a window and converts points both ways.
 */
#include "platform/render/letterbox.h"

#include "platform/render/camera.h"

#include <algorithm>

namespace rt {

Letterbox Letterbox::Fit(int width, int height) {
    const float w = static_cast<float>(std::max(width, 1));
    const float h = static_cast<float>(std::max(height, 1));
    Letterbox box;
    // The tighter side decides: 1000×1000 gives min(0.781, 1.389) = 0.781, so the viewport is
    // 1000×562.5 with bars of 218.75 above and below.
    box.scale = std::min(w / kCanvasSize.x, h / kCanvasSize.y);
    box.viewport.w = kCanvasSize.x * box.scale;
    box.viewport.h = kCanvasSize.y * box.scale;
    box.viewport.x = (w - box.viewport.w) * 0.5f;
    box.viewport.y = (h - box.viewport.h) * 0.5f;
    return box;
}

Vec2 Letterbox::ToWindow(Vec2 canvas) const {
    return {viewport.x + canvas.x * scale, viewport.y + canvas.y * scale};
}

// Inverse of ToWindow; Fit's one-pixel minimum keeps the divisor above zero.
Vec2 Letterbox::ToCanvas(Vec2 window) const {
    return {(window.x - viewport.x) / scale, (window.y - viewport.y) / scale};
}

}  // namespace rt
