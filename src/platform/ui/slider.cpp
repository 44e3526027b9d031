/*
 * Keeps a number inside a range and draws it as a bar. A drag maps the pointer's x to a value, and
 * SetRange passes the current value back in; both end in SetValue, which clamps, stores and then
 * runs the binding. Drawing goes through FillFraction, which clamps again because the public
 * fields can be written directly.
 */
#include "platform/ui/slider.h"

#include "platform/core/runtime.h"
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

namespace rt {

float Slider::Clamp(float v) const {
    // The range may be given backwards, but std::clamp needs its bounds in order.
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    // std::clamp would let a NaN through.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    // In 0.4 to 2.6, the value 2.6 rounds to 3 and is brought back to 2. The inner max keeps the
    // bounds in order when the range holds no whole number.
    if (wholeNumbers) v = std::clamp(std::round(v), std::ceil(lo), std::max(std::ceil(lo), std::floor(hi)));
    return v;
}

void Slider::SetValue(float newValue) {
    const float before = value;
    value = Clamp(newValue);
    // Compared after clamping and rounding, so a drag from 5 to 5.3 with wholeNumbers runs
    // nothing.
    if (value != before) onValueChanged.Invoke(GetRuntime(), value);
}

void Slider::SetRange(float newMin, float newMax) {
    minValue = newMin;
    maxValue = newMax;
    SetValue(value);
}

float Slider::FillFraction() const {
    const float span = maxValue - minValue;
    // A backwards range passes: from 10 to 0, the value 7.5 gives -2.5 / -10 = 0.25.
    if (span == 0.0f || !std::isfinite(span)) return 0.0f;
    return std::clamp((Value() - minValue) / span, 0.0f, 1.0f);
}

Color Slider::FillColor() const {
    return fillGradient.IsSet() ? fillGradient.Evaluate(FillFraction()) : fill;
}

void Slider::OnDrag(Vec2 position) {
    const Rect rect = CanvasRect(GetObject());
    if (rect.w <= 0.0f) return;
    const float t = std::clamp((position.x - rect.x) / rect.w, 0.0f, 1.0f);
    SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::DrawOnCanvas(Painter& painter) {
    const Rect rect = CanvasRect(GetObject());
    if (rect.w <= 0.0f || rect.h <= 0.0f) return;
    // A draggable slider is a thin track with a round handle; a display bar fills its whole rectangle.
    const float barHeight = interactable ? std::max(6.0f, rect.h * 0.35f) : rect.h;
    const Rect track{rect.x, rect.y + (rect.h - barHeight) * 0.5f, rect.w, barHeight};
    const float radius = barHeight * 0.5f;
    painter.FillRect(track, ui_style::kTrack, radius);
    const float fraction = FillFraction();
    if (fraction > 0.0f) {
        // The fill is at least as wide as it is high, to fit its rounded ends: 2% of a 200 by 20
        // track is drawn 20 wide, not 4.
        const Rect filled{track.x, track.y, std::max(track.w * fraction, std::min(track.w, barHeight)), track.h};
        painter.FillRect(filled, FillColor(), radius);
    }
    painter.StrokeRect(track, ui_style::kControlEdge, ui_style::kBorderWidth, radius);
    if (interactable) {
        const Vec2 handle{track.x + track.w * fraction, track.y + track.h * 0.5f};
        const float handleRadius = std::max(radius * 1.6f, rect.h * 0.45f);
        painter.FillCircle(handle, handleRadius, ui_style::kHandle);
        painter.StrokeCircle(handle, handleRadius, ui_style::kControlEdge, ui_style::kBorderWidth);
    }
}

}  // namespace rt
