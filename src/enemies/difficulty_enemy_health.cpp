/*
 * Carries out an enemy's death, with the KillSteps constants choosing the order and the counter
 * method.
 */
#include "enemies/difficulty_enemy_health.h"

#include "hero/player_health_m.h"
#include "platform/core/game_object.h"

void DifficultyEnemyHealth::Die() {
    if (steps.hidesGun && gun) gun->SetActive(false);
    if (steps.healsBeforeCounting) {
        HealPlayer();
        CountKill();
    } else {
        CountKill();
        HealPlayer();
    }
    GetObject().Destroy();
}

void DifficultyEnemyHealth::CountKill() {
    // The member pointer picks the method: CheckerH for EnemeisHealthH, for example, called on
    // whichever counter is alive now.
    if (ScoreCounter::scoreCounter.Alive()) (ScoreCounter::scoreCounter.Get()->*steps.countKill)();
}

void DifficultyEnemyHealth::HealPlayer() {
    // Written directly: the player's own frame caps it and updates its bar.
    if (PlayerHealthM::playerHealth.Alive()) PlayerHealthM::playerHealth->currentHealth += kKillHeal;
}
