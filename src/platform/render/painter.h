// What the renderer draws with: filled shapes and outlined text on the 1280×720 reference canvas (y down).
// The back end scales the canvas to the window, letterboxed to 16:9. World sprites reach it through the camera.
#pragma once

#include "platform/base/math.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace rt {

/// The reference canvas every picture is drawn on, in canvas units (y down); windows show it letterboxed.
inline constexpr Vec2 kCanvasSize{1280.0f, 720.0f};

/// A rectangle on the canvas: top-left corner and size, in canvas units.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    [[nodiscard]] bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    [[nodiscard]] Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

enum class TextAlign { Left, Center, Right };

class Painter {
public:
    virtual ~Painter() = default;

    /// A filled rectangle, with rounded corners when cornerRadius > 0.
    virtual void FillRect(Rect rect, Color color, float cornerRadius = 0.0f) = 0;
    /// A rectangle's outline of the given width.
    virtual void StrokeRect(Rect rect, Color color, float width, float cornerRadius = 0.0f) = 0;
    virtual void FillCircle(Vec2 center, float radius, Color color) = 0;
    /// A filled convex polygon (triangles, rotated boxes, capsules).
    virtual void FillPolygon(std::span<const Vec2> points, Color color) = 0;
    /// Text in a box, vertically centred, with an outline when outline.a > 0. fontSize in canvas units.
    virtual void DrawText(std::string_view text, Rect box, float fontSize, Color color, TextAlign align,
                          Color outline = {0, 0, 0, 0}) = 0;
    /// The size the text takes at a font size, in canvas units.
    [[nodiscard]] virtual Vec2 MeasureText(std::string_view text, float fontSize) = 0;

    // Added with defaults built on the calls above, so painters written against the first five still compile.

    /// A ring: a circle's outline of the given width (inside the radius).
    virtual void StrokeCircle(Vec2 center, float radius, Color color, float width);
    /// A rectangle filled with a vertical gradient from `top` to `bottom`.
    virtual void FillGradientRect(Rect rect, Color top, Color bottom);
    /// Limits drawing to a rectangle (intersected with the current limit) until the matching PopClip.
    virtual void PushClip(Rect rect) { (void)rect; }
    /// Ends the innermost PushClip.
    virtual void PopClip() {}
    /// A filled convex polygon, leaving out what lies well inside `hole`, which the caller covers with opaque paint
    /// next (a shadow under its sprite): the picture is the same, with fewer pixels blended.
    virtual void FillPolygonAround(std::span<const Vec2> points, Color color, Rect hole) {
        (void)hole;
        FillPolygon(points, color);
    }
    /// Paints what `draw` paints inside `area` from a picture kept under `key`, and paints it anew only when the key
    /// or the target's size changes: for backdrops that stay still. `opaque`: the picture covers all of its area.
    /// Painters that keep no pictures just paint.
    virtual void DrawLayer(uint64_t key, Rect area, bool opaque, const std::function<void(Painter&)>& draw) {
        (void)key;
        (void)area;
        (void)opaque;
        draw(*this);
    }
};

/// A component that draws itself on the canvas above the world (user-interface elements).
class CanvasDrawable {
public:
    virtual ~CanvasDrawable() = default;
    /// Draws the element; called in hierarchy order, so later siblings cover earlier ones.
    virtual void DrawOnCanvas(Painter& painter) = 0;
    /// True while the element is drawn after every other element of its canvas order (an open list).
    [[nodiscard]] virtual bool DrawsOnTop() const { return false; }
};

/// A component that sets the drawing order of the canvas elements at and below its object (a canvas): lower orders
/// are drawn first; equal orders keep hierarchy order. Elements outside any such object have order 0.
class CanvasOrder {
public:
    virtual ~CanvasOrder() = default;
    [[nodiscard]] virtual int DrawOrder() const = 0;
};

}  // namespace rt
