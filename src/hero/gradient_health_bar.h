// A health bar: a slider whose fill image takes its colour from a gradient by how full the bar is. The one
// implementation behind the player's bar (HealthBarPlayer, at the end of this file) and the enemies' floating bars.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/gradient.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"

class GradientHealthBar : public rt::Component {
public:
    /// The bar; its minimum comes from the scene data.
    rt::Ref<rt::Slider> slider;
    /// Colour by fill fraction, 0..1.
    rt::Gradient gradient;
    /// The image recoloured with the bar; optional.
    rt::Ref<rt::Image> fill;

protected:
    /// Sets the bar's maximum and value to `health` and the fill to the gradient's colour at 1.
    void ShowMaximum(float health);
    /// Sets the bar's value (clamped by the slider) and the fill to the gradient's colour at the fill fraction.
    void ShowValue(float health);
};

/// The player's health bar, used by the single-player and the match health.
class HealthBarPlayer final : public GradientHealthBar {
public:
    /// Sets the bar's maximum and value to `health` and the fill to the gradient's colour at 1.
    void SetMaxHealthh(float health) { ShowMaximum(health); }
    /// Sets the bar's value (clamped by the slider) and the fill to the gradient's colour at the fill fraction.
    void SetHealthh(float health) { ShowValue(health); }
};
