/*
 * Reloads whichever scene is active, so the same hazard works in either tutorial.
 */
#include "tutorial/tutorial_deadly_sqaure.h"

#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"

void TutorialDeadlySqaure::OnPlayerTouch() {
    Scenes().LoadScene(Scenes().Active().Index());
}
