/*
 * Moves the player's slider before colouring the fill, because the colour follows the fraction the
 * slider then reports.
 */
#include "hero/health_bar_player.h"

void HealthBarPlayer::SetMaxHealthh(float health) {
    slider->SetRange(slider->minValue, health);
    slider->SetValue(health);
    fill->color = gradient.Evaluate(1.0f);
}

void HealthBarPlayer::SetHealthh(float health) {
    slider->SetValue(health);
    fill->color = gradient.Evaluate(slider->FillFraction());
}
