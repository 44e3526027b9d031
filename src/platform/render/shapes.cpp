/*
 * Builds outlines as plain point lists, placing the points of round parts at equal angle steps,
 * and maps shape kinds to and from their names. TessellateShape works around the origin with y up,
 * while RoundedRectOutline works in canvas coordinates with y down; both compose their round
 * corners and caps from AddArc. Nothing is kept between calls, so a result depends on the
 * arguments alone.
 */
#include "platform/render/shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace rt {

namespace {

constexpr int kMinSegments = 8;
constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;

constexpr std::array<std::pair<std::string_view, SpriteShape>, 4> kShapeNames{{
    {"box", SpriteShape::Box},
    {"circle", SpriteShape::Circle},
    {"capsule", SpriteShape::Capsule},
    {"triangle", SpriteShape::Triangle},
}};

// Adds an arc of radius r around c from angle `from` through `sweep` radians, ending points included.
void AddArc(std::vector<Vec2>& out, Vec2 c, float r, float from, float sweep, int edges) {
    // The inclusive bound yields edges + 1 points, and the division needs edges to be at least 1.
    for (int i = 0; i <= edges; ++i) {
        const float a = from + sweep * static_cast<float>(i) / static_cast<float>(edges);
        out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
}

}  // namespace

std::optional<SpriteShape> ShapeFromName(std::string_view name) {
    for (const auto& [n, shape] : kShapeNames) {
        if (n == name) return shape;
    }
    return std::nullopt;
}

std::string_view ShapeName(SpriteShape shape) {
    for (const auto& [n, s] : kShapeNames) {
        if (s == shape) return n;
    }
    // Reached only for a value without a table row, so a new shape needs a row in kShapeNames or
    // it is written out as a box.
    return "box";
}

std::vector<Vec2> EllipseOutline(Vec2 center, Vec2 radii, int segments) {
    segments = std::max(segments, kMinSegments);
    std::vector<Vec2> out;
    out.reserve(static_cast<size_t>(segments));
    // Stops one step short of the full turn, since the point at 360 degrees would repeat the first
    // one.
    for (int i = 0; i < segments; ++i) {
        const float a = kTurn * static_cast<float>(i) / static_cast<float>(segments);
        out.push_back({center.x + radii.x * std::cos(a), center.y + radii.y * std::sin(a)});
    }
    return out;
}

std::vector<Vec2> TessellateShape(SpriteShape shape, Vec2 size, int segments) {
    segments = std::max(segments, kMinSegments);
    // A negative size gives the same outline as a positive one, which keeps the winding unchanged.
    const float hw = std::fabs(size.x) * 0.5f;
    const float hh = std::fabs(size.y) * 0.5f;
    switch (shape) {
        case SpriteShape::Box:
            return {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        case SpriteShape::Triangle:
            return {{-hw, -hh}, {hw, -hh}, {0.0f, hh}};
        case SpriteShape::Circle:
            return EllipseOutline({0.0f, 0.0f}, {hw, hh}, segments);
        case SpriteShape::Capsule: {
            const float pi = std::numbers::pi_v<float>;
            // Each cap takes half the turn: 16 segments give 8 edges and 9 points per cap, 18 in
            // all. The straight sides need no points of their own, as they join the end of one cap
            // to the start of the next.
            const int half = std::max(segments / 2, 4);
            std::vector<Vec2> out;
            out.reserve(static_cast<size_t>(2 * half + 2));
            // With equal sides the caps share a centre, so the points where they meet coincide.
            if (hw >= hh) {
                // Lying down: a right cap then a left cap.
                const float r = hh;
                AddArc(out, {hw - r, 0.0f}, r, -pi * 0.5f, pi, half);
                AddArc(out, {-hw + r, 0.0f}, r, pi * 0.5f, pi, half);
            } else {
                const float r = hw;
                AddArc(out, {0.0f, hh - r}, r, 0.0f, pi, half);
                AddArc(out, {0.0f, -hh + r}, r, pi, pi, half);
            }
            return out;
        }
    }
    return {};
}

std::vector<Vec2> RoundedRectOutline(Rect rect, float radius, int segments) {
    // Keeps opposite corners from overlapping: a 100 by 40 rectangle with radius 30 gets 20.
    const float r = std::clamp(radius, 0.0f, std::min(rect.w, rect.h) * 0.5f);
    if (r <= 0.0f)
        return {
            {rect.x, rect.y}, {rect.x + rect.w, rect.y}, {rect.x + rect.w, rect.y + rect.h}, {rect.x, rect.y + rect.h}};
    // For example, 32 segments give 8 edges and 9 points per corner, 36 points in all.
    const int quarter = std::max(std::max(segments, kMinSegments) / 4, 2);
    const float pi = std::numbers::pi_v<float>;
    std::vector<Vec2> out;
    out.reserve(static_cast<size_t>(4 * (quarter + 1)));
    // Screen y points down, so increasing angles run clockwise on screen: top-left, top-right, bottom-right, ...
    AddArc(out, {rect.x + r, rect.y + r}, r, pi, pi * 0.5f, quarter);
    AddArc(out, {rect.x + rect.w - r, rect.y + r}, r, pi * 1.5f, pi * 0.5f, quarter);
    AddArc(out, {rect.x + rect.w - r, rect.y + rect.h - r}, r, 0.0f, pi * 0.5f, quarter);
    AddArc(out, {rect.x + r, rect.y + rect.h - r}, r, pi * 0.5f, pi * 0.5f, quarter);
    return out;
}

}  // namespace rt
