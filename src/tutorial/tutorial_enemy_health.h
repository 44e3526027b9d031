// A tutorial enemy's health. Its death completes a tutorial: it adds 1 to the player's progress counter, records the
// progress under "t12" and loads the next scene 2 game seconds later, destroying the enemy. Every hit at or below
// the threshold repeats the death, so hits during the wait count again and start further waits; the first wait to
// end changes the scene. The one implementation behind EnemyTu and EnemyHealthT2.
#pragma once

#include "enemies/enemy_health_behaviour.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "tutorial/playerr.h"

#include <cstdint>

/// The constants that make one tutorial enemy's death.
struct TutorialDeath {
    catalogue::EnemySet set = catalogue::EnemySet::FirstTutorial;
    int32_t deathThreshold = 0;  ///< dies at this health or below
    int32_t progress = 0;        ///< written under "t12"
    int nextScene = 0;           ///< scene index loaded after kNextSceneDelay
};

class TutorialEnemyHealth : public EnemyHealthBehaviour {
public:
    /// The tutorial's player, whose progress counter the death raises; optional.
    rt::Ref<Playerr> player;

    /// Game seconds from a death to the next scene's load.
    static constexpr float kNextSceneDelay = 2.0f;

protected:
    explicit TutorialEnemyHealth(const TutorialDeath& death)
        : EnemyHealthBehaviour(death.set, death.deathThreshold, false), death(death) {}
    /// What the class does first at its death; nothing by default.
    virtual void StopFighting() {}
    /// Stops fighting, raises the counter, records the progress and starts the wait for the next scene.
    void Die() final;

private:
    rt::Routine LoadNextScene();

    TutorialDeath death;
};
