/*
 * Works out where an element lies on the canvas. CanvasRect climbs to the nearest Canvas or
 * RectTransform, and Placed asks CanvasRect for the parent's rectangle, so the two recurse up the
 * tree until a canvas or the root ends it. Each RectTransform reruns RectIn only when its inputs
 * have changed.
 */
#include "platform/ui/rect_transform.h"

#include "platform/ui/canvas.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace rt {

namespace {

// Bit for bit, so that a kept rectangle is only reused for exactly the inputs it was made from.
bool Same(float x, float y) {
    // Unlike ==, this finds a NaN equal to the same NaN, so it does not force a new layout each
    // time, and it tells 0 from -0.
    return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y);
}

bool Same(Vec2 p, Vec2 q) {
    return Same(p.x, q.x) && Same(p.y, q.y);
}

bool Same(const Rect& p, const Rect& q) {
    return Same(p.x, q.x) && Same(p.y, q.y) && Same(p.w, q.w) && Same(p.h, q.h);
}

}  // namespace

rt::Rect RectTransform::RectIn(rt::Rect parent) const {
    const float left = parent.x + parent.w * anchorMin.x;
    const float right = parent.x + parent.w * anchorMax.x;
    const float top = parent.y + parent.h * anchorMin.y;
    const float bottom = parent.y + parent.h * anchorMax.y;
    // In a parent 200 wide, anchors 0.25 and 0.75 span 100, and a size of -20 leaves 80. A larger
    // inset stops at 0.
    const float w = std::max(0.0f, right - left + size.x);
    const float h = std::max(0.0f, bottom - top + size.y);
    const Vec2 centre{(left + right) * 0.5f + position.x, (top + bottom) * 0.5f + position.y};
    return {centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
}

rt::Rect RectTransform::Rect() const {
    // A canvas on the same object overrides the anchors and size.
    if (GetObject().GetComponent<Canvas>()) return CanvasBounds();
    return Placed();
}

rt::Rect RectTransform::Placed() const {
    const GameObject* parentObject = GetObject().Parent();
    const rt::Rect parent = parentObject ? CanvasRect(*parentObject) : CanvasBounds();
    if (known && Same(parent, layout.parent) && Same(anchorMin, layout.anchorMin) &&
        Same(anchorMax, layout.anchorMax) && Same(position, layout.position) && Same(size, layout.size))
        return layout.rect;
    layout = {anchorMin, anchorMax, position, size, parent, RectIn(parent)};
    known = true;
    return layout.rect;
}

Rect CanvasRect(const GameObject& object) {
    // Walks up to the nearest object that fixes a rectangle; each RectTransform keeps its own until it changes.
    for (const GameObject* o = &object; o; o = o->Parent()) {
        if (o->GetComponent<Canvas>()) return CanvasBounds();
        // Placed is enough here, since the line above has ruled out a canvas on this object.
        if (const auto* rect = o->GetComponent<RectTransform>()) return rect->Placed();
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
    // Position moves the centre one to one, so adding the missing distance lands on the point.
    position = position + (point - Rect().Center());
}

}  // namespace rt
