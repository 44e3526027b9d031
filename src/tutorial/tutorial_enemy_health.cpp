/*
 * Carries out a tutorial enemy's death in two stages: Die applies the immediate effects, then a
 * routine waits and changes the scene.
 */
#include "tutorial/tutorial_enemy_health.h"

#include "catalogue/prefs.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/storage/preferences.h"

void TutorialEnemyHealth::Die() {
    StopFighting();
    if (player) player->currentTlevel += 1;
    // Written before the wait starts, so the new progress is already set when the next scene
    // loads.
    Prefs().SetInt(catalogue::kT12.key, death.progress);
    StartRoutine(LoadNextScene());
}

rt::Routine TutorialEnemyHealth::LoadNextScene() {
    co_await rt::Seconds(kNextSceneDelay);
    Scenes().LoadScene(death.nextScene);
    GetObject().Destroy();
}
