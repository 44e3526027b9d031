// Placement of a user-interface element inside its parent's rectangle, in canvas units (y grows downward).
//
// The anchors pick a box inside the parent's rectangle (0..1 of its width and height, from its top-left corner).
// The element's centre is the anchor box's centre moved by `position`; its size is the anchor box's size plus
// `size`. With both anchors equal (the default, the parent's centre) `size` is simply the element's size; with
// anchors [0, 0] and [1, 1] and size [0, 0] the element fills its parent.
#pragma once

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/render/painter.h"

namespace rt {

class GameObject;

[[nodiscard]] Rect CanvasRect(const GameObject& object);

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};  ///< 0..1 of the parent rectangle, from its top-left corner
    Vec2 anchorMax{0.5f, 0.5f};  ///< 0..1 of the parent rectangle, from its top-left corner
    Vec2 position;               ///< offset of the centre from the anchor box's centre, canvas units, y down
    Vec2 size{100.0f, 100.0f};   ///< added to the anchor box's size, canvas units

    /// The computed rectangle on the canvas.
    [[nodiscard]] rt::Rect Rect() const;
    /// The same, for a given parent rectangle.
    [[nodiscard]] rt::Rect RectIn(rt::Rect parent) const;
    /// Moves the element so that its centre is at `point` (canvas units), whatever its anchors: what keeps a bar or
    /// a label over a point of the world (see Camera::WorldToScreen).
    void CentreAt(Vec2 point);

private:
    friend rt::Rect CanvasRect(const GameObject& object);

    // The rectangle inside the parent's, for an object that is not itself a canvas.
    [[nodiscard]] rt::Rect Placed() const;

    // The rectangle last worked out and what it was made from. The fields are public and written directly (game
    // code sets a size every frame, often to the value it already has), so a change is found by comparing them,
    // and the parent's rectangle, with the values kept here. The parent's rectangle itself is compared (not a
    // revision of it): it covers a re-parent, a parent's layout change and a parent component replaced at the same
    // address alike.
    struct Layout {
        Vec2 anchorMin;
        Vec2 anchorMax;
        Vec2 position;
        Vec2 size;
        rt::Rect parent;
        rt::Rect rect;
    };
    mutable Layout layout;
    mutable bool known = false;
};

}  // namespace rt
