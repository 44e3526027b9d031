/*
 * Compares the run's score with the stored best on each frame that the game-over panel shows, so a
 * score that rises after a revive still counts.
 */
#include "progress/main_game_high_score_saver.h"

#include "catalogue/prefs.h"
#include "platform/core/game_object.h"
#include "platform/storage/preferences.h"
#include "progress/run_score.h"

#include <string>

void MainGameHighScoreSaver::OnStart() {
    score->text = std::to_string(Prefs().GetInt(catalogue::kHighScore.key, catalogue::kHighScore.fallback));
}

void MainGameHighScoreSaver::OnFrame() {
    if (!death->ActiveInHierarchy()) return;
    highScoreS = run_score::Current();
    const int32_t stored = Prefs().GetInt(catalogue::kHighScore.key, catalogue::kHighScore.fallback);
    // With 10 stored and a run of 15, the first frame stores 15; later frames find 15 equal to 15
    // and keep the same label.
    if (highScoreS >= stored) {
        Prefs().SetInt(catalogue::kHighScore.key, highScoreS);
        score->text = "High Score: " + std::to_string(highScoreS);
    } else {
        score->text = "High Score: " + std::to_string(stored);
    }
}
