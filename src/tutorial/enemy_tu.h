// The first tutorial's target enemy: dies at 0 or below, records the first tutorial as done and leads to the second.
#pragma once

#include "catalogue/prefs.h"
#include "catalogue/scenes.h"
#include "tutorial/tutorial_enemy_health.h"

/// Dies at 0 or below; "t12" becomes 1 and "Tutorial2" loads 2 game seconds later.
class EnemyTu final : public TutorialEnemyHealth {
public:
    EnemyTu()
        : TutorialEnemyHealth({.set = catalogue::EnemySet::FirstTutorial,
                               .deathThreshold = 0,
                               .progress = catalogue::kTutorialFirstDone,
                               .nextScene = catalogue::kTutorial2}) {}
};
