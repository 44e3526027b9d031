// The hard scene's enemy health.
#pragma once

#include "enemies/difficulty_enemy_health.h"

/// Dies at 0 or below: counts the kill (CheckerH), heals the player by 5, vanishes; the gun stays shown.
class EnemeisHealthH final : public DifficultyEnemyHealth {
public:
    /// The most recently created instance.
    static inline rt::Keep<EnemeisHealthH> enemeisHealthH;

    EnemeisHealthH() : DifficultyEnemyHealth({catalogue::EnemySet::Hard, 0, false, false, &ScoreCounter::CheckerH}) {}

    void OnCreate() override { enemeisHealthH = this; }
};
