/*
 * Checks the stored tutorial progress each frame and leaves for the loading scene once it has
 * passed the first tutorial's value.
 */
#include "tutorial/loader_checker.h"

#include "catalogue/prefs.h"
#include "catalogue/scenes.h"
#include "platform/core/scene_manager.h"
#include "platform/storage/preferences.h"

void LoaderChecker::OnFrame() {
    // The comparison is strict: a stored 1 stays here, 2 moves on.
    if (Prefs().GetInt(catalogue::kT12.key, catalogue::kT12.fallback) > catalogue::kTutorialFirstDone)
        Scenes().LoadScene(catalogue::kLoading);
}
