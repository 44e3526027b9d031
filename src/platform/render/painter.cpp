/*
 * Fallback shapes for painters that do not override them, put together from the virtual
 * FillPolygon and FillRect.
 */
#include "platform/render/painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace rt {

namespace {

constexpr int kRingSegments = 48;
constexpr int kGradientBands = 32;

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

// Builds the ring from 48 four-sided pieces of 7.5 degrees, each running along the outer edge and
// back along the inner one. A width of the radius or more makes the inner radius 0, which fills
// the disc.
void Painter::StrokeCircle(Vec2 center, float radius, Color color, float width) {
    const float inner = std::max(radius - width, 0.0f);
    const float step = 2.0f * std::numbers::pi_v<float> / kRingSegments;
    for (int i = 0; i < kRingSegments; ++i) {
        const float a0 = step * static_cast<float>(i);
        const float a1 = a0 + step;
        const std::array<Vec2, 4> quad{{{center.x + radius * std::cos(a0), center.y + radius * std::sin(a0)},
                                        {center.x + radius * std::cos(a1), center.y + radius * std::sin(a1)},
                                        {center.x + inner * std::cos(a1), center.y + inner * std::sin(a1)},
                                        {center.x + inner * std::cos(a0), center.y + inner * std::sin(a0)}}};
        FillPolygon(quad, color);
    }
}

void Painter::FillGradientRect(Rect rect, Color top, Color bottom) {
    const float band = rect.h / kGradientBands;
    for (int i = 0; i < kGradientBands; ++i) {
        // Takes the colour at the band's middle: the first band has t = 0.5 / 32, about 0.016, and
        // the last about 0.984, so neither end colour appears quite pure.
        const float t = (static_cast<float>(i) + 0.5f) / kGradientBands;
        FillRect({rect.x, rect.y + band * static_cast<float>(i), rect.w, band}, Mix(top, bottom, t));
    }
}

}  // namespace rt
