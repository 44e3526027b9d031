// A deadly square: the player's touch hides the extra-life button and deals its damage; the square stays.
#pragma once

#include "hero/player_health_behaviour.h"
#include "platform/core/ref.h"
#include "world/player_touch.h"

#include <cstdint>

class DeadSquare : public PlayerTouch {
public:
    /// Damage dealt per touch, health points.
    int32_t damage = 99;
    /// The health hurt.
    rt::Ref<PlayerHealthM> playerHealth;
    /// Hidden on touch.
    rt::Ref<rt::GameObject> anotherLifeButton;

protected:
    void OnPlayerTouch() override;
};
