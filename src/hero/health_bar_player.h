// The player's health bar: a slider whose fill takes its colour from a gradient by how full it is.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/gradient.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"

class HealthBarPlayer : public rt::Component {
public:
    /// The bar; its minimum comes from the scene data.
    rt::Ref<rt::Slider> slider;
    /// Colour by fill fraction, 0..1.
    rt::Gradient gradient;
    /// The slider's fill, recoloured.
    rt::Ref<rt::Image> fill;

    /// Sets the bar's maximum and value to `health` and the fill to the gradient's colour at 1.
    void SetMaxHealthh(float health);
    /// Sets the bar's value (clamped by the slider) and the fill to the gradient's colour at the fill fraction.
    void SetHealthh(float health);
};
