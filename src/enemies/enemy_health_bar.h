// An enemy's floating health bar: a slider on the bar's own canvas, coloured by a gradient and kept over the enemy.
//
// The bar is a child of the enemy that carries a Canvas and this component; the slider sits on a child of it with
// a RectTransform (and usually an Image as its fill).
#pragma once

#include "hero/gradient_health_bar.h"
#include "platform/base/math.h"

#include <cstdint>

class HealthBarenemyBehaviour : public GradientHealthBar {
public:
    /// Added to the enemy's world position to give the bar's, world units.
    rt::Vec3 offset;

    /// Sets the bar's maximum and value to `health` and the fill to the gradient's colour at 1.
    void SetMaxHealth(int32_t health) { ShowMaximum(static_cast<float>(health)); }
    /// Sets the bar's value (clamped by the slider) and the fill to the gradient's colour at the fill fraction.
    void SetHealth(int32_t health) { ShowValue(static_cast<float>(health)); }

    /// Places the slider on the screen over the enemy (its parent object) plus `offset`, by the main camera.
    void OnFrame() override;
};
