#include "hero/gradient_health_bar.h"

void GradientHealthBar::ShowMaximum(float health) {
    if (!slider) return;
    // The range goes first because the slider clamps its value: raising 20 to 40 in the other
    // order would leave 20.
    slider->SetRange(slider->minValue, health);
    slider->SetValue(health);
    if (fill) fill->color = gradient.Evaluate(1.0f);
}

void GradientHealthBar::ShowValue(float health) {
    if (!slider) return;
    slider->SetValue(health);
    if (fill) fill->color = gradient.Evaluate(slider->FillFraction());
}
