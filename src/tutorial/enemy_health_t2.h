// The second tutorial's enemy, which shoots back: dies at 1 or below, stops firing and hides its gun at once,
// records both tutorials as done and leads to the loading scene.
#pragma once

#include "catalogue/prefs.h"
#include "catalogue/scenes.h"
#include "enemies/enemy_brains.h"
#include "platform/core/ref.h"
#include "tutorial/tutorial_enemy_health.h"

/// Dies at 1 or below; "t12" becomes 2 and the loading scene loads 2 game seconds later.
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
