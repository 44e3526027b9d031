// The player's health in the tutorials: no cap; the death destroys the player's object.
#pragma once

#include "hero/player_health_behaviour.h"

class PlayerHealth final : public PlayerHealthBehaviour {
public:
    /// The tutorial's message text, hidden at death.
    rt::Ref<rt::GameObject> tuText;

protected:
    void Die() override;
};
