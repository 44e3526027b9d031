/*
 * Delays a plain enemy's destruction with a routine, so Die() returns at once.
 */
#include "enemies/enemy_health.h"

#include "platform/core/game_object.h"

void EnemyHealth::Die() {
    StartRoutine(DestroyLater());
}

rt::Routine EnemyHealth::DestroyLater() {
    co_await rt::Seconds(kDeathDelay);
    GetObject().Destroy();
}
