/*
 * Counts health down and reports it to the bar. With threshold 0, health 20 and a hit of 20 reach
 * Die().
 */
#include "enemies/enemy_health_behaviour.h"

void EnemyHealthBehaviour::TakeDamage(int32_t damage) {
    startHealth -= damage;
    if (healthBar) healthBar->SetHealth(startHealth);
    if (startHealth > deathThreshold || (dead && diesOnce)) return;
    dead = true;
    Die();
}

void EnemyHealthBehaviour::OnStart() {
    startHealth = maxHealth;
    if (healthBar) healthBar->SetMaxHealth(maxHealth);
}
