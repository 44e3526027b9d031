/*
 * Each time the panel is enabled, takes the run's score, writes it to the labels that are wired
 * and copies it into the living progress component. While the panel shows in the main game, every
 * frame switches two other objects off. The remaining methods each load one scene.
 */
#include "progress/game_over_tu.h"

#include "catalogue/scenes.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "progress/run_score.h"
#include "progress/saving_numbers.h"

#include <string>

void GameOverTu::RestartTutorail() {
    Scenes().LoadScene(catalogue::kTutorial2);
}
void GameOverTu::RestartGameMain() {
    Scenes().LoadScene(catalogue::kMainGame);
}
void GameOverTu::RestartMGM() {
    Scenes().LoadScene(catalogue::kMainGameMedium);
}
void GameOverTu::RestartMGH() {
    Scenes().LoadScene(catalogue::kMainGameHard);
}
void GameOverTu::MainMenuTe() {
    Scenes().LoadScene(catalogue::kMainMenus);
}

void GameOverTu::OnCreate() {
    gameOverTu = this;
}

void GameOverTu::OnEnable() {
    coin = run_score::Current();
    // A panel that only offers the restart (the tutorial's) has no labels wired.
    if (rt::Text* label = highScoreT.Get()) label->text = std::to_string(coin) + " ";
    // A score of 12 reads "Coins Earned: 12" here and "12 " on the score label.
    if (rt::Text* label = coins.Get()) label->text = "Coins Earned: " + std::to_string(coin);
    // Without a living progress component the labels are still filled, but the coins are handed to
    // nobody.
    if (SavingNumbers::savingNumbers.Alive()) {
        SavingNumbers& numbers = SavingNumbers::savingNumbers.Live();
        numbers.sum = numbers.money = numbers.moneyCoin = coin;
    }
}

void GameOverTu::OnFrame() {
    // The scene name is tested first, so in other scenes none of the three object references is
    // touched.
    if (Scenes().Active().Name() != catalogue::kMainGameName || !gameOverDeathUi->ActiveInHierarchy()) return;
    fSystem->SetActive(false);
    sSystem->SetActive(false);
}
