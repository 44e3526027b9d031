#include "platform/ui/joystick.h"

#include "platform/ui/canvas.h"
#include "platform/ui/ui_style.h"

#include <algorithm>
#include <cmath>

namespace rt {
namespace {

float Snap(float v, float threshold) {
    // With a threshold of 0.5, 0.3 gives 0, 0.5 gives 1 and -0.7 gives -1.
    if (threshold <= 0.0f) return v;
    if (std::fabs(v) < threshold) return 0.0f;
    return v > 0.0f ? 1.0f : -1.0f;
}

}  // namespace

float Joystick::Horizontal() const {
    return Snap(direction.x, snapX);
}

float Joystick::Vertical() const {
    return Snap(direction.y, snapY);
}

void Joystick::SetDirection(Vec2 value) {
    // A NaN would pass the length test below and stay in the direction, so bad input counts as
    // letting go.
    if (!std::isfinite(value.x) || !std::isfinite(value.y)) value = {};
    const float length = value.Length();
    // Only longer vectors are scaled: (3, 4) has length 5 and becomes (0.6, 0.8).
    direction = length > 1.0f ? value * (1.0f / length) : value;
}

float Joystick::Radius(const Rect& rect) const {
    return radius > 0.0f ? radius : std::min(rect.w, rect.h) * 0.5f;
}

void Joystick::OnDrag(Vec2 position) {
    // One rectangle for the reach and the centre: a drag arrives in nearly every frame a thumb is down.
    const Rect rect = CanvasRect(GetObject());
    const float r = Radius(rect);
    if (r <= 0.0f) return;
    const Vec2 offset = position - rect.Center();
    SetDirection({offset.x / r, -offset.y / r});  // the canvas's y grows downward; the joystick's grows upward
}

void Joystick::DrawOnCanvas(Painter& painter) {
    const Rect rect = CanvasRect(GetObject());
    const Vec2 centre = rect.Center();
    const float r = Radius(rect);
    if (r <= 0.0f) return;
    // A translucent base with a ring, and a knob that sits where the pointer pulls it (kept inside the base). Sized
    // by its rectangle, the base fills it: a stick longer than high is a rounded bar, its knob travelling its length.
    const Vec2 reach = radius > 0.0f ? Vec2{r, r} : Vec2{rect.w * 0.5f, rect.h * 0.5f};
    if (reach.x == reach.y) {
        painter.FillCircle(centre, r, ui_style::kTouchBase);
        painter.StrokeCircle(centre, r, ui_style::kTouchRim, ui_style::kBorderWidth);
    } else {
        const Rect base{centre.x - reach.x, centre.y - reach.y, reach.x * 2.0f, reach.y * 2.0f};
        painter.FillRect(base, ui_style::kTouchBase, r);
        painter.StrokeRect(base, ui_style::kTouchRim, ui_style::kBorderWidth, r);
    }
    const float knob = r * ui_style::kKnobFraction;
    const Vec2 at{centre.x + direction.x * (reach.x - knob), centre.y - direction.y * (reach.y - knob)};
    const bool held = direction.x != 0.0f || direction.y != 0.0f;
    painter.FillCircle(at, knob, held ? ui_style::kTouchRim : ui_style::kTouchHeld);
    painter.StrokeCircle(at, knob, ui_style::kTouchRim, ui_style::kBorderWidth);
}

}  // namespace rt
