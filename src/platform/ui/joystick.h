// The on-screen joystick: a round base; the pointer dragged from its centre sets a direction of length up to 1.
#pragma once

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/render/painter.h"
#include "platform/ui/pointer_listener.h"

namespace rt {

class Joystick : public Component, public CanvasDrawable, public PointerHandler {
public:
    /// When > 0, Horizontal() reads −1, 0 or 1: 0 while |x| < snapX, else the sign of x.
    float snapX = 0.0f;
    /// When > 0, Vertical() snaps the same way.
    float snapY = 0.0f;
    /// The drag distance that reads as full deflection, canvas units; 0 for half the rectangle's shorter side.
    float radius = 0.0f;

    /// −1 (left) to 1 (right); 0 when released.
    [[nodiscard]] float Horizontal() const;
    /// −1 (down) to 1 (up); 0 when released.
    [[nodiscard]] float Vertical() const;
    /// The raw direction, each axis −1..1, length at most 1, y up.
    [[nodiscard]] Vec2 Direction() const { return direction; }
    /// Sets the direction as if the pointer were dragged there (x, y in −1..1, y up); [0, 0] lets go.
    void SetDirection(Vec2 value);

    void DrawOnCanvas(Painter& painter) override;
    void OnPress(Vec2 position) override { OnDrag(position); }
    void OnDrag(Vec2 position) override;
    void OnRelease(Vec2, bool) override { direction = {}; }
    void OnDisable() override { direction = {}; }

private:
    /// The knob's reach: `radius`, or half the shorter side of the joystick's canvas rectangle.
    [[nodiscard]] float Radius(const Rect& rect) const;
    Vec2 direction;
};

}  // namespace rt
