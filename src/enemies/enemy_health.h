// The plain enemy's health: no reward; at 0 or below it vanishes 2 seconds later and can still be hit meanwhile.
#pragma once

#include "enemies/enemy_health_behaviour.h"
#include "platform/core/routine.h"

/// Dies at 0 or below and destroys its object after kDeathDelay game seconds.
class EnemyHealth final : public EnemyHealthBehaviour {
public:
    /// Game seconds from the death to the object's destruction.
    static constexpr float kDeathDelay = 2.0f;

    EnemyHealth() : EnemyHealthBehaviour(catalogue::EnemySet::Plain, 0) {}

protected:
    void Die() override;

private:
    rt::Routine DestroyLater();
};
