// An enemy's floating health bar: a slider on the bar's own canvas, coloured by a gradient and kept over the enemy.
//
// The bar is a child of the enemy that carries a Canvas and this component; the slider sits on a child of it with
// a RectTransform (and usually an Image as its fill).
#pragma once

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/gradient.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"

#include <cstdint>

class HealthBarenemyBehaviour : public rt::Component {
public:
    /// The bar.
    rt::Ref<rt::Slider> slider;
    /// Colour by fill fraction, 0..1.
    rt::Gradient gradient;
    /// The bar's filled part, recoloured; optional.
    rt::Ref<rt::Image> fill;
    /// Added to the enemy's world position to give the bar's, world units.
    rt::Vec3 offset;

    /// Sets the bar's maximum and value to `health` and the fill to the gradient's colour at 1.
    void SetMaxHealth(int32_t health);
    /// Sets the bar's value (clamped by the slider) and the fill to the gradient's colour at the fill fraction.
    void SetHealth(int32_t health);

    /// Places the slider on the screen over the enemy (its parent object) plus `offset`, by the main camera.
    void OnFrame() override;
};
