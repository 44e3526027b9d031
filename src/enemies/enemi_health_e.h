// The easy scene's enemy health.
#pragma once

#include "enemies/difficulty_enemy_health.h"

/// Dies at 1 or below: hides the gun, counts the kill (CheckerE), heals the player by 5, vanishes.
class EnemiHealthE final : public DifficultyEnemyHealth {
public:
    /// The most recently created instance.
    static inline rt::Keep<EnemiHealthE> enemiHealthE;

    EnemiHealthE() : DifficultyEnemyHealth({catalogue::EnemySet::Easy, 1, true, false, &ScoreCounter::CheckerE}) {}

    void OnCreate() override { enemiHealthE = this; }
};
