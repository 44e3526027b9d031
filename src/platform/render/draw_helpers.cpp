/*
 * Composes buttons, panels, labels and touch controls from basic Painter calls. Later shapes cover
 * earlier ones, so the order of calls in each function matters: fill before border, face before
 * label. Sizes derive from the given rectangle or radius, with limits that keep details visible on
 * small controls.
 */
#include "platform/render/draw_helpers.h"

#include "platform/render/palette.h"

#include <algorithm>
#include <array>

namespace rt {

void DrawPanel(Painter& painter, Rect rect, Color fill, Color edge, float edgeWidth, float cornerRadius) {
    painter.FillRect(rect, fill, cornerRadius);
    if (edgeWidth > 0.0f) painter.StrokeRect(rect, edge, edgeWidth, cornerRadius);
}

void DrawLabel(Painter& painter, std::string_view text, Rect box, float fontSize, TextAlign align) {
    painter.DrawText(text, box, fontSize, palette::kText, align, palette::kTextOutline);
}

void DrawButton(Painter& painter, Rect rect, std::string_view label, float fontSize, bool pressed) {
    // A 40-high button gets radius 12; from height 60 up it stays at 18.
    const float radius = std::min(rect.h * 0.3f, 18.0f);
    // The lip is 3.2 deep at height 40, and never less than 3. It reaches that far below `rect`,
    // so leave room under the button.
    const float depth = std::max(rect.h * 0.08f, 3.0f);
    // A darker lip under the face makes it read as raised; pressing moves the face down onto it.
    painter.FillRect({rect.x, rect.y + depth, rect.w, rect.h}, palette::kButtonPressed, radius);
    // A pressed face covers the lip exactly, and the label moves with it.
    const Rect face{rect.x, rect.y + (pressed ? depth : 0.0f), rect.w, rect.h};
    DrawPanel(painter, face, pressed ? palette::kButtonPressed : palette::kButton, palette::kControlEdge, 3.0f, radius);
    DrawLabel(painter, label, face, fontSize);
}

void DrawTouchCircle(Painter& painter, Vec2 center, float radius, bool held) {
    painter.FillCircle(center, radius, held ? palette::kTouchHeld : palette::kTouch);
    // The ring is 3 wide at radius 50 and stops thinning at 2.
    painter.StrokeCircle(center, radius, palette::kTouchEdge, std::max(radius * 0.06f, 2.0f));
}

void DrawArrow(Painter& painter, Rect rect, ArrowDirection direction, Color color) {
    const Vec2 c = rect.Center();
    // Half extents: the triangle spans 70% of the rectangle each way, centred.
    const float hx = rect.w * 0.35f;
    const float hy = rect.h * 0.35f;
    std::array<Vec2, 3> points{};
    // Canvas y grows downwards, so Up has its tip at the smaller y. All four cases list their
    // corners clockwise as seen on screen; keep that order when editing.
    switch (direction) {
        case ArrowDirection::Left:
            points = {{{c.x - hx, c.y}, {c.x + hx, c.y - hy}, {c.x + hx, c.y + hy}}};
            break;
        case ArrowDirection::Right:
            points = {{{c.x + hx, c.y}, {c.x - hx, c.y + hy}, {c.x - hx, c.y - hy}}};
            break;
        case ArrowDirection::Up:
            points = {{{c.x, c.y - hy}, {c.x + hx, c.y + hy}, {c.x - hx, c.y + hy}}};
            break;
        case ArrowDirection::Down:
            points = {{{c.x, c.y + hy}, {c.x - hx, c.y - hy}, {c.x + hx, c.y - hy}}};
            break;
    }
    painter.FillPolygon(points, color);
}

}  // namespace rt
