/*
 * Each difficulty is a scene of its own, so a choice is just a scene load.
 */
#include "progress/play_option.h"

#include "catalogue/scenes.h"
#include "platform/core/scene_manager.h"

void PlayOption::Easy() {
    Scenes().LoadScene(catalogue::kMainGame);
}

void PlayOption::Medium() {
    Scenes().LoadScene(catalogue::kMainGameMedium);
}

void PlayOption::Hard() {
    Scenes().LoadScene(catalogue::kMainGameHard);
}
