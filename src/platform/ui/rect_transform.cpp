#include "platform/ui/rect_transform.h"

#include "platform/ui/canvas.h"

#include <algorithm>

namespace rt {

rt::Rect RectTransform::RectIn(rt::Rect parent) const {
    const float left = parent.x + parent.w * anchorMin.x;
    const float right = parent.x + parent.w * anchorMax.x;
    const float top = parent.y + parent.h * anchorMin.y;
    const float bottom = parent.y + parent.h * anchorMax.y;
    const float w = std::max(0.0f, right - left + size.x);
    const float h = std::max(0.0f, bottom - top + size.y);
    const Vec2 centre{(left + right) * 0.5f + position.x, (top + bottom) * 0.5f + position.y};
    return {centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
}

rt::Rect RectTransform::Rect() const {
    const GameObject& object = GetObject();
    if (object.GetComponent<Canvas>()) return CanvasBounds();
    return RectIn(object.Parent() ? CanvasRect(*object.Parent()) : CanvasBounds());
}

Rect CanvasRect(const GameObject& object) {
    // Walks up to the nearest object that fixes a rectangle; nesting is shallow, so no caching.
    for (const GameObject* o = &object; o; o = o->Parent()) {
        if (o->GetComponent<Canvas>()) return CanvasBounds();
        if (const auto* rect = o->GetComponent<RectTransform>()) return rect->Rect();
    }
    return CanvasBounds();
}

bool IsOnCanvas(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->Parent()) {
        if (o->GetComponent<Canvas>()) return true;
    }
    return false;
}

void RectTransform::CentreAt(Vec2 point) {
    position = position + (point - Rect().Center());
}

}  // namespace rt
