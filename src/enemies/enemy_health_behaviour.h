// An enemy's health: hits lower it and move its floating bar; at the class's threshold the class's death steps run,
// once. The one implementation behind EnemyHealth and the three difficulty health classes.
#pragma once

#include "catalogue/damage.h"
#include "enemies/health_barenemy_behaviour.h"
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
    /// steps unless they already ran.
    void TakeDamage(int32_t damage) final;
    [[nodiscard]] catalogue::EnemySet DamageSet() const final { return set; }
    /// True once the death steps have run.
    [[nodiscard]] bool Dead() const { return dead; }

    /// Fills the health to `maxHealth`, and the bar with it.
    void OnStart() override;

protected:
    EnemyHealthBehaviour(catalogue::EnemySet set, int32_t deathThreshold) : set(set), deathThreshold(deathThreshold) {}
    /// The class's death steps.
    virtual void Die() = 0;

private:
    catalogue::EnemySet set;
    int32_t deathThreshold;
    bool dead = false;  // a dead enemy lingers until the end of the frame (or its delay), and may be hit again
};
