/*
 * Pause and Resume change the panel, the time scale and the shared flag together, as mirror
 * images.
 */
#include "progress/pause_menu.h"

#include "catalogue/scenes.h"
#include "platform/core/clock.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"

void PauseMenu::Pause() {
    pauseMenuUi->SetActive(true);
    Time().SetTimeScale(0.0f);
    GameIsPaused = true;
}

void PauseMenu::PauseButton() {
    Pause();
}

void PauseMenu::Resume() {
    pauseMenuUi->SetActive(false);
    Time().SetTimeScale(1.0f);
    GameIsPaused = false;
}

void PauseMenu::MainMenu() {
    // Pause left the scale at 0, so it goes back to 1 before the next scene is requested.
    Time().SetTimeScale(1.0f);
    Scenes().LoadScene(catalogue::kLoading);
}

void PauseMenu::Quit() {
    Time().SetTimeScale(1.0f);
    GetRuntime().Quit();
}
