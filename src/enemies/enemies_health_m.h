// The medium scene's enemy health.
#pragma once

#include "enemies/difficulty_enemy_health.h"

/// Dies at 1 or below: hides the gun, heals the player by 5, counts the kill (CheckerM), vanishes.
class EnemiesHealthM final : public DifficultyEnemyHealth {
public:
    /// The most recently created instance.
    static inline rt::Keep<EnemiesHealthM> enemiesHealthM;

    EnemiesHealthM() : DifficultyEnemyHealth({catalogue::EnemySet::Medium, 1, true, true, &ScoreCounter::CheckerM}) {}

    void OnCreate() override { enemiesHealthM = this; }
};
