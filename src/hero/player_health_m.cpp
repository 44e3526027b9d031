/*
 * Clamps health before passing it to the bar each frame, so 55 arrives as 40.
 */
#include "hero/player_health_m.h"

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
