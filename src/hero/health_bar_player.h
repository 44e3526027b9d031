// The player's health bar, used by the single-player and the match health.
#pragma once

#include "hero/gradient_health_bar.h"

class HealthBarPlayer final : public GradientHealthBar {
public:
    /// Sets the bar's maximum and value to `health` and the fill to the gradient's colour at 1.
    void SetMaxHealthh(float health) { ShowMaximum(health); }
    /// Sets the bar's value (clamped by the slider) and the fill to the gradient's colour at the fill fraction.
    void SetHealthh(float health) { ShowValue(health); }
};
