// An enemy's health in the difficulty scenes: its death counts a kill on the scene's ScoreCounter, gives the
// player 5 health and destroys the enemy at once. The one implementation behind EnemiHealthE, EnemiesHealthM and
// EnemeisHealthH, which differ in the constants of their KillSteps.
#pragma once

#include "enemies/enemy_health_behaviour.h"
#include "enemies/score_counter.h"
#include "platform/core/ref.h"

#include <cstdint>

/// The constants that make one difficulty's death.
struct KillSteps {
    catalogue::EnemySet set = catalogue::EnemySet::Easy;
    int32_t deathThreshold = 1;        ///< dies at this health or below
    bool hidesGun = true;              ///< switches `gun` off first
    bool healsBeforeCounting = false;  ///< the heal comes before the kill is counted
    void (ScoreCounter::*countKill)() = &ScoreCounter::CheckerE;
};

class DifficultyEnemyHealth : public EnemyHealthBehaviour {
public:
    /// The enemy's gun, switched off at death where the class hides it.
    rt::Ref<rt::GameObject> gun;

    /// Health the player gets for each kill.
    static constexpr int32_t kKillHeal = 5;

protected:
    explicit DifficultyEnemyHealth(const KillSteps& steps)
        : EnemyHealthBehaviour(steps.set, steps.deathThreshold), steps(steps) {}
    /// Hides the gun (where the class does), counts the kill and heals the player in the class's order, then
    /// destroys the enemy. A counter or player health from an ended scene, or none, is skipped.
    void Die() override;

private:
    void CountKill();
    void HealPlayer();

    KillSteps steps;
};
