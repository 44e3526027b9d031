// A health box: every touch by the player adds 5 to the player's health; the box stays.
#pragma once

#include "hero/player_health_behaviour.h"
#include "platform/core/ref.h"
#include "world/player_touch.h"

#include <cstdint>

class HealthBox : public PlayerTouch {
public:
    /// The health raised.
    rt::Ref<PlayerHealthM> playerHealth;

    /// Health added per touch; the health component caps it.
    static constexpr int32_t kHeal = 5;

protected:
    void OnPlayerTouch() override;
};
