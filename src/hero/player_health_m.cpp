/*
 * Caps the health at 40 before each bar update and switches the player's object off at death.
 */
#include "hero/player_health_behaviour.h"

void PlayerHealthM::OnCreate() {
    playerHealth = this;
}

void PlayerHealthM::OnFrame() {
    if (currentHealth >= kCap) currentHealth = kCap;
    healthBar->SetHealthh(static_cast<float>(currentHealth));
}

void PlayerHealthM::Die() {
    playerObject->SetActive(false);
}
