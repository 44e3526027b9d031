/*
 * Asks the scene manager for the second tutorial when called.
 */
#include "progress/animator_level.h"

#include "catalogue/scenes.h"
#include "platform/core/scene_manager.h"

void AnimatorLevel::FadeToLevel() {
    Scenes().LoadScene(catalogue::kTutorial2);
}
