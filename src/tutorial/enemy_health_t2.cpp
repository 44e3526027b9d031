/*
 * Silences the dying enemy; a repeated death just sets the same states again.
 */
#include "platform/core/game_object.h"
#include "tutorial/tutorial_enemy_health.h"

void EnemyHealthT2::StopFighting() {
    if (enemyAI) enemyAI->shooti = false;
    if (gun) gun->SetActive(false);
}
