// A tutorial enemy's health. Its death completes a tutorial: it adds 1 to the player's progress counter, records the
// progress under "t12" and loads the next scene 2 game seconds later, destroying the enemy. Every hit at or below
// the threshold repeats the death, so hits during the wait count again and start further waits; the first wait to
// end changes the scene. The one implementation behind EnemyTu (the first tutorial's target) and EnemyHealthT2 (the
// second tutorial's enemy, which shoots back), at the end of this file.
#pragma once

#include "catalogue/prefs.h"
#include "catalogue/scenes.h"
#include "enemies/enemy_brains.h"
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

/// The first tutorial's target enemy: dies at 0 or below; "t12" becomes 1 and "Tutorial2" loads 2 game seconds later.
class EnemyTu final : public TutorialEnemyHealth {
public:
    EnemyTu()
        : TutorialEnemyHealth({.set = catalogue::EnemySet::FirstTutorial,
                               .deathThreshold = 0,
                               .progress = catalogue::kTutorialFirstDone,
                               .nextScene = catalogue::kTutorial2}) {}
};

/// The second tutorial's enemy, which shoots back: dies at 1 or below, stops firing and hides its gun at once,
/// records both tutorials as done ("t12" becomes 2) and the loading scene loads 2 game seconds later.
class EnemyHealthT2 final : public TutorialEnemyHealth {
public:
    /// The enemy's gun, hidden at death; optional.
    rt::Ref<rt::GameObject> gun;
    /// The same enemy's brain, whose firing the death stops; optional.
    rt::Ref<EnemyAIBrain> enemyAI;

    EnemyHealthT2()
        : TutorialEnemyHealth({.set = catalogue::EnemySet::SecondTutorial,
                               .deathThreshold = 1,
                               .progress = catalogue::kTutorialBothDone,
                               .nextScene = catalogue::kLoading}) {}

protected:
    /// The brain stops firing and the gun is hidden.
    void StopFighting() override;
};
