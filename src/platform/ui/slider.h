// A value between a minimum and a maximum, shown as a filled bar (health, volume) and dragged along its length.
#pragma once

#include "platform/base/math.h"
#include "platform/core/binding.h"
#include "platform/core/component.h"
#include "platform/render/painter.h"
#include "platform/ui/gradient.h"
#include "platform/ui/pointer_listener.h"
#include "platform/ui/ui_style.h"

namespace rt {

class Slider : public Component, public CanvasDrawable, public PointerHandler {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    /// The value; kept within [minValue, maxValue] (set it with SetValue).
    float value = 0.0f;
    /// Rounds the value to whole numbers.
    bool wholeNumbers = false;
    /// Whether pointers can drag it; a display bar (health) is usually not.
    bool interactable = true;
    /// Called with the new value (a float) whenever the value changes.
    Binding onValueChanged;
    Color fill = ui_style::kFill;
    /// When it has keys, the fill takes its colour at the fill fraction instead of `fill`.
    Gradient fillGradient;

    /// The value, clamped into the range.
    [[nodiscard]] float Value() const { return Clamp(value); }
    /// Sets the value, clamped into the range (and rounded with wholeNumbers); the binding runs when it changed.
    void SetValue(float newValue);
    /// Sets the range and clamps the value into it; the binding runs when the value changed.
    void SetRange(float newMin, float newMax);
    /// Where the value lies in the range, 0..1 (0 for an empty range).
    [[nodiscard]] float FillFraction() const;
    /// The fill's colour now: the gradient's at the fill fraction, or `fill`.
    [[nodiscard]] Color FillColor() const;

    void OnCreate() override { value = Clamp(value); }
    void DrawOnCanvas(Painter& painter) override;
    [[nodiscard]] bool AcceptsPointers() const override { return interactable; }
    void OnPress(Vec2 position) override { OnDrag(position); }
    void OnDrag(Vec2 position) override;
    void OnRelease(Vec2, bool) override {}

private:
    [[nodiscard]] float Clamp(float v) const;
};

}  // namespace rt
