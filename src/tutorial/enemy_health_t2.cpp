/*
 * Silences the second tutorial's enemy at its death; an unset reference skips only its own step.
 */
#include "tutorial/enemy_health_t2.h"

#include "platform/core/game_object.h"

void EnemyHealthT2::StopFighting() {
    if (enemyAI) enemyAI->shooti = false;
    if (gun) gun->SetActive(false);
}
