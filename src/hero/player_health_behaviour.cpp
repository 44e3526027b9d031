/*
 * Takes damage from the player and ends the run at 0 or below.
 */
#include "hero/player_health_behaviour.h"

void PlayerHealthBehaviour::TakeDamagee(int32_t damage) {
    currentHealth -= damage;
    if (currentHealth <= 0) {
        Die();
        ShowGameOver();
    }
    // The bar is updated after the death steps too: 40 health and a hit of 50 send it -10.
    healthBar->SetHealthh(static_cast<float>(currentHealth));
}

void PlayerHealthBehaviour::OnStart() {
    currentHealth = maxHealth;
    healthBar->SetMaxHealthh(static_cast<float>(maxHealth));
}

void PlayerHealthBehaviour::ShowGameOver() {
    joysticks->SetActive(false);
    score->SetActive(false);
    fightingS->SetActive(false);
    gameOver->SetActive(true);
}
