/*
 * Restarts whichever scene is active, so one class serves both tutorials.
 */
#include "tutorial/tutorial_deadly_square.h"

#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"

void TutorialDeadlySqaure::OnPlayerTouch() {
    Scenes().LoadScene(Scenes().Active().Index());
}
