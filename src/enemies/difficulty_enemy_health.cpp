/*
 * Runs one death sequence from the constants in `steps`, ending with the enemy's destruction.
 */
#include "enemies/difficulty_enemy_health.h"

#include "hero/player_health_behaviour.h"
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
    // The member pointer selects the difficulty's own counting method; without a live counter the
    // kill goes uncounted.
    if (ScoreCounter* counter = ScoreCounter::scoreCounter.IfAlive()) (counter->*steps.countKill)();
}

void DifficultyEnemyHealth::HealPlayer() {
    // Written directly: the player's own frame caps it and updates its bar.
    if (PlayerHealthM* health = PlayerHealthM::playerHealth.IfAlive()) health->currentHealth += kKillHeal;
}
