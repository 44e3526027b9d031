/*
 * Turns a held pointer into a push on a virtual axis: a press feeds value, a release feeds zero,
 * and disabling withdraws the contribution. Each contribution is filed under the component's own
 * address, so Feed and OnDisable refer to the same entry.
 */
#include "platform/ui/axis_button.h"

#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_style.h"

#include <algorithm>
#include <array>

namespace rt {

void AxisButton::Feed(float contribution) {
    if (Input* input = GetRuntime().GetSystem<Input>()) input->Axes().Set(axis, this, contribution);
}

void AxisButton::OnPress(Vec2) {
    held = true;
    Feed(value);
}

void AxisButton::OnRelease(Vec2, bool) {
    held = false;
    Feed(0.0f);
}

void AxisButton::OnDisable() {
    held = false;
    // Disabling can come in the middle of a press, so the axis is let go here without waiting for
    // a release.
    if (Input* input = GetRuntime().GetSystem<Input>()) input->Axes().Remove(this);
}

void AxisButton::DrawOnCanvas(Painter& painter) {
    const Rect rect = CanvasRect(GetObject());
    const Vec2 c = rect.Center();
    const float r = std::min(rect.w, rect.h) * 0.5f;
    if (r <= 0.0f) return;
    painter.FillCircle(c, r, held ? ui_style::kTouchHeld : ui_style::kTouchBase);
    painter.StrokeCircle(c, r, ui_style::kTouchRim, ui_style::kBorderWidth);
    // A triangle pointing the way the axis is pushed.
    const float dir = value < 0.0f ? -1.0f : 1.0f;
    // With r = 40, s is 18: the tip lies 18 units from the centre, the base corners 10.8 behind it
    // and 15.3 above and below.
    const float s = r * 0.45f;
    const std::array<Vec2, 3> arrow{Vec2{c.x + dir * s, c.y}, Vec2{c.x - dir * s * 0.6f, c.y - s * 0.85f},
                                    Vec2{c.x - dir * s * 0.6f, c.y + s * 0.85f}};
    painter.FillPolygon(arrow, ui_style::kTouchGlyph);
}

}  // namespace rt
