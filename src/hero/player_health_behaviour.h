// The player's health count: damage lowers it, at 0 or below the run ends and the game-over panel shows. The one
// implementation behind PlayerHealthM (difficulty scenes) and PlayerHealth (tutorials), which differ in the cap and
// in what the death does to the player's object; both are at the end of this file.
#pragma once

#include "hero/gradient_health_bar.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <cstdint>

class PlayerHealthBehaviour : public rt::Component {
public:
    /// Health at the start.
    int32_t maxHealth = 40;
    /// Health now; may go below 0.
    int32_t currentHealth = 0;
    /// The on-screen movement controls, the score display, the fighting controls: hidden at death.
    rt::Ref<rt::GameObject> joysticks, score, fightingS;
    /// The game-over panel, shown at death.
    rt::Ref<rt::GameObject> gameOver;
    /// The bar showing the health.
    rt::Ref<HealthBarPlayer> healthBar;

    /// Subtracts `damage` (no lower bound); at 0 or below runs the death steps (again on every later hit).
    void TakeDamagee(int32_t damage);

    /// Fills the health to `maxHealth` and the bar with it.
    void OnStart() override;

protected:
    /// What the death does to the player's own objects, before the common controls are hidden.
    virtual void Die() = 0;
    /// Hides the controls, score and fighting controls and shows the game-over panel.
    void ShowGameOver();
};

/// The player's health in the difficulty scenes: capped at 40 every frame; the death switches the player off so
/// that a rewarded advertisement can bring the same player back.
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

/// The player's health in the tutorials: no cap; the death destroys the player's object.
class PlayerHealth final : public PlayerHealthBehaviour {
public:
    /// The tutorial's message text, hidden at death.
    rt::Ref<rt::GameObject> tuText;

protected:
    void Die() override;
};
