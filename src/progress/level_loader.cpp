/*
 * Loads a scene while the current one keeps running. OnStart and controls both enter through
 * LoadLeveler, which checks the index and starts a routine that polls the load once a frame and
 * updates the bar and label.
 */
#include "progress/level_loader.h"

#include "catalogue/scenes.h"
#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"

#include <algorithm>
#include <cstdio>

void LevelLoader::LoadLeveler(int32_t sceneIndex) {
    if (!Scenes().Entry(sceneIndex)) {
        Logger().Error("LevelLoader: scene index " + std::to_string(sceneIndex) +
                       " is not in the scene table; nothing is loaded");
        return;
    }
    StartRoutine(LoadAsynchronously(sceneIndex));
}

void LevelLoader::OnStart() {
    LoadLeveler(catalogue::kMainMenus);
}

float LevelLoader::BarFraction(float loadProgress) {
    // A progress of 0.45 gives 0.5, and anything from 0.9 up gives a full bar.
    return std::clamp(loadProgress / 0.9f, 0.0f, 1.0f);
}

std::string LevelLoader::PercentText(float barFraction) {
    char digits[32];
    // The %g form drops trailing zeros, so a fill of 0.5 reads "50%".
    std::snprintf(digits, sizeof digits, "%.7g", static_cast<double>(barFraction * 100.0f));
    return std::string(digits) + "%";
}

rt::Routine LevelLoader::LoadAsynchronously(int32_t sceneIndex) {
    const auto load = Scenes().LoadSceneInBackground(sceneIndex);
    // A failed load ends as done too: the runtime has logged why, and this scene stays.
    while (!load->IsDone()) {
        loadingScreen->SetActive(true);
        const float fraction = BarFraction(load->Progress());
        slider->SetValue(fraction);
        progressText->text = PercentText(fraction);
        // Hands the frame back; without this the loop would spin and keep the frame from ending.
        co_await rt::NextFrame{};
    }
}
