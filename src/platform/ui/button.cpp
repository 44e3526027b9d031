#include "platform/ui/button.h"

#include "platform/core/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/focus_navigation.h"
#include "platform/ui/image.h"

#include <algorithm>

namespace rt {

namespace {

// The keyboard focus: a bright ring just outside the button, clear of its face on any background.
constexpr float kFocusGap = 5.0f;    // canvas units
constexpr float kFocusWidth = 4.0f;  // canvas units

void DrawFocusMark(Painter& painter, const Rect& rect) {
    const Rect ring{rect.x - kFocusGap - kFocusWidth, rect.y - kFocusGap - kFocusWidth,
                    rect.w + 2.0f * (kFocusGap + kFocusWidth), rect.h + 2.0f * (kFocusGap + kFocusWidth)};
    const float radius = std::min(ui_style::kCornerRadius + kFocusGap, std::min(ring.w, ring.h) * 0.5f);
    painter.StrokeRect(ring, ui_style::kFocusMark, kFocusWidth, radius);
}

}  // namespace

void Button::Click() {
    onClick.Invoke(GetRuntime());
}

void Button::OnPress(Vec2) {
    held = true;
}

void Button::OnRelease(Vec2, bool over) {
    const bool wasHeld = held;
    held = false;
    if (wasHeld && over && interactable) Click();
}

void Button::DrawOnCanvas(Painter& painter) {
    const Rect rect = CanvasRect(GetObject());
    if (const auto* focus = GetRuntime().GetSystem<FocusNavigation>(); focus && focus->IsFocused(GetObject()))
        DrawFocusMark(painter, rect);
    if (const Image* image = GetComponent<Image>()) {
        if (held) DrawUiShape(painter, image->sprite, image->DrawRect(), ui_style::kPressedShade);
        if (!interactable)
            DrawUiShape(painter, image->sprite, image->DrawRect(), ui_style::Faded(ui_style::kDisabled, 0.6f));
        return;
    }
    Color face = interactable ? color : ui_style::kDisabled;
    if (held) face = ui_style::Darker(face, 0.25f);
    if (shape == UiShape::Circle) {
        // A touch button: a translucent disc with a bright ring, thicker and more solid while held.
        const Vec2 centre = rect.Center();
        const float radius = std::min(rect.w, rect.h) * 0.5f;
        painter.FillCircle(centre, radius, ui_style::Faded(face, held ? 0.75f : 0.45f));
        painter.StrokeCircle(centre, radius, ui_style::kTouchRim, ui_style::kBorderWidth * (held ? 2.0f : 1.0f));
        return;
    }
    DrawUiShape(painter, shape, rect, face);
    // A light top half gives the button some depth.
    const float radius = std::min(ui_style::kCornerRadius, std::min(rect.w, rect.h) * 0.5f);
    if (shape != UiShape::Rect && !held)
        painter.FillRect({rect.x, rect.y, rect.w, rect.h * 0.5f}, ui_style::kHighlight, radius);
    painter.StrokeRect(rect, ui_style::kButtonBorder, ui_style::kBorderWidth, shape == UiShape::Rect ? 0.0f : radius);
}

}  // namespace rt
