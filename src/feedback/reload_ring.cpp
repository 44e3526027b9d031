/*
 * Draws a reload ring in place of the hidden button. OnFrame keeps the time since the button went,
 * and DrawOnCanvas turns that time into a filled arc over a plain disc, with the label drawn last
 * so that it lies on top.
 */
#include "feedback/reload_ring.h"

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/render/palette.h"
#include "platform/ui/canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr int kSegments = 48;
constexpr float kWidthOfRadius = 0.16f;
constexpr float kLabelSize = 22.0f;

}  // namespace

void ReloadRing::OnFrame() {
    const bool hidden = button && !button->ActiveSelf();
    // Resetting while the button shows makes every reload start from an empty ring.
    elapsed = hidden ? elapsed + GetRuntime().GetClock().DeltaTime() : 0.0f;
}

void ReloadRing::DrawOnCanvas(rt::Painter& painter) {
    if (!button || button->ActiveSelf()) return;
    const rt::Rect rect = rt::CanvasRect(GetObject());
    const rt::Vec2 c = rect.Center();
    const float outer = std::min(rect.w, rect.h) * 0.5f;
    const float width = outer * kWidthOfRadius;
    painter.FillCircle(c, outer, rt::palette::kTouch);
    painter.StrokeCircle(c, outer, rt::palette::kTouchEdge, width);
    // The filled part, clockwise from the top, as convex quads.
    const float fraction = seconds > 0.0f ? std::clamp(elapsed / seconds, 0.0f, 1.0f) : 1.0f;
    // Rounded up so that a partly filled segment is drawn too: 1 of 3 seconds fills exactly 16 of
    // 48, and slightly more starts a 17th.
    const int filled = static_cast<int>(std::ceil(fraction * kSegments));
    const float turn = 2.0f * std::numbers::pi_v<float>;
    const auto point = [&](float a, float r) { return rt::Vec2{c.x + r * std::sin(a), c.y - r * std::cos(a)}; };
    for (int i = 0; i < filled; ++i) {
        const float a0 = turn * static_cast<float>(i) / kSegments;
        // Cuts the last segment at the exact fraction, so the arc grows smoothly instead of in
        // steps.
        const float a1 = std::min(turn * static_cast<float>(i + 1) / kSegments, turn * fraction);
        const std::array<rt::Vec2, 4> quad{point(a0, outer), point(a1, outer), point(a1, outer - width),
                                           point(a0, outer - width)};
        painter.FillPolygon(quad, rt::palette::kAccent);
    }
    painter.DrawText("RELOAD", rect, kLabelSize, rt::palette::kText, rt::TextAlign::Center, rt::palette::kTextOutline);
}
