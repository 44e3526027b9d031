// An enemy's health in the difficulty scenes: its death counts a kill on the scene's ScoreCounter, gives the
// player 5 health and destroys the enemy at once. The one implementation behind the easy, medium and hard enemies'
// health (EnemiHealthE, EnemiesHealthM and EnemeisHealthH, the names their scenes use), which differ in the constants
// of their KillSteps, all set at the end of this file.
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

/// The easy enemy's health: dies at 1 or below, hides the gun, counts the kill (CheckerE), heals the player, vanishes.
class EnemiHealthE final : public DifficultyEnemyHealth {
public:
    /// The most recently created instance.
    static inline rt::Keep<EnemiHealthE> enemiHealthE;

    EnemiHealthE()
        : DifficultyEnemyHealth({.set = catalogue::EnemySet::Easy,
                                 .deathThreshold = 1,
                                 .hidesGun = true,
                                 .healsBeforeCounting = false,
                                 .countKill = &ScoreCounter::CheckerE}) {}

    void OnCreate() override { enemiHealthE = this; }
};

/// The medium enemy's health: dies at 1 or below, hides the gun, heals the player, counts the kill (CheckerM),
/// vanishes.
class EnemiesHealthM final : public DifficultyEnemyHealth {
public:
    /// The most recently created instance.
    static inline rt::Keep<EnemiesHealthM> enemiesHealthM;

    EnemiesHealthM()
        : DifficultyEnemyHealth({.set = catalogue::EnemySet::Medium,
                                 .deathThreshold = 1,
                                 .hidesGun = true,
                                 .healsBeforeCounting = true,
                                 .countKill = &ScoreCounter::CheckerM}) {}

    void OnCreate() override { enemiesHealthM = this; }
};

/// The hard enemy's health: dies at 0 or below, counts the kill (CheckerH), heals the player, vanishes; the gun stays
/// shown.
class EnemeisHealthH final : public DifficultyEnemyHealth {
public:
    /// The most recently created instance.
    static inline rt::Keep<EnemeisHealthH> enemeisHealthH;

    EnemeisHealthH()
        : DifficultyEnemyHealth({.set = catalogue::EnemySet::Hard,
                                 .deathThreshold = 0,
                                 .hidesGun = false,
                                 .healsBeforeCounting = false,
                                 .countKill = &ScoreCounter::CheckerH}) {}

    void OnCreate() override { enemeisHealthH = this; }
};
