// The player's health in the difficulty scenes: capped at 40 every frame; the death switches the player off so that a
// rewarded advertisement can bring the same player back.
#pragma once

#include "hero/player_health_behaviour.h"

class PlayerHealthM final : public PlayerHealthBehaviour {
public:
    /// The most recently created instance; enemies heal through it, the revive restores through it.
    static inline rt::Keep<PlayerHealthM> playerHealth;
    /// The player's object, switched off at death.
    rt::Ref<rt::GameObject> playerObject;

    /// The health is never above this after a frame, whatever `maxHealth` holds.
    static constexpr int32_t kCap = 40;

    void OnCreate() override;
    void OnFrame() override;

protected:
    void Die() override;
};
