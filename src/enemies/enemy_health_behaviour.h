// An enemy's health: hits lower it and move its floating bar; at the class's threshold the class's death steps run,
// once, or on every hit at or below it where the class says so (the tutorial enemies). The one implementation
// behind EnemyHealth, the three difficulty health classes and the two tutorial enemies.
#pragma once

#include "catalogue/damage.h"
#include "enemies/enemy_health_bar.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <cstdint>

class EnemyHealthBehaviour : public rt::Component, public catalogue::EnemyDamageEntry {
public:
    /// The current health, despite its name; may go below 0.
    int32_t startHealth = 0;
    /// Health at the start.
    int32_t maxHealth = 20;
    /// The enemy's floating bar; optional.
    rt::Ref<HealthBarenemyBehaviour> healthBar;

    /// Subtracts `damage` (negative heals, no cap), moves the bar, and at or below the threshold runs the death
    /// steps, unless they already ran and the class dies once.
    void TakeDamage(int32_t damage) final;
    [[nodiscard]] catalogue::EnemySet DamageSet() const final { return set; }
    /// True once the death steps have run (the body may linger until the end of the frame).
    [[nodiscard]] bool Dead() const { return dead; }

    /// Fills the health to `maxHealth`, and the bar with it.
    void OnStart() override;

protected:
    /// `diesOnce` false: every hit at or below the threshold runs the death steps again.
    EnemyHealthBehaviour(catalogue::EnemySet set, int32_t deathThreshold, bool diesOnce = true)
        : set(set), deathThreshold(deathThreshold), diesOnce(diesOnce) {}
    /// The class's death steps.
    virtual void Die() = 0;

private:
    catalogue::EnemySet set;
    int32_t deathThreshold;
    bool diesOnce;
    bool dead = false;  // a dead enemy lingers until the end of the frame (or its delay), and may be hit again
};
