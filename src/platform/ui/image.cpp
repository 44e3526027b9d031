/*
 * Draws a coloured shape over its object's rectangle, or centred in it at a fixed size when both
 * size components are positive.
 */
#include "platform/ui/image.h"

#include "platform/ui/canvas.h"

namespace rt {

Rect Image::DrawRect() const {
    const Rect rect = CanvasRect(GetObject());
    if (size.x <= 0.0f || size.y <= 0.0f) return rect;
    const Vec2 c = rect.Center();
    return {c.x - size.x * 0.5f, c.y - size.y * 0.5f, size.x, size.y};
}

void Image::DrawOnCanvas(Painter& painter) {
    if (color.a <= 0.0f) return;
    DrawUiShape(painter, sprite, DrawRect(), color);
}

}  // namespace rt
