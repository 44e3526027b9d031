/*
 * Keeps the match's scores in memory and writes them to the preference store when they are ranked
 * and when the component is destroyed. AddScore alone stores nothing.
 */
#include "multiplayer/score_manager.h"

#include "catalogue/prefs.h"
#include "platform/base/log.h"
#include "platform/storage/preferences.h"

#include <algorithm>
#include <string>

void ScoreManager::OnCreate() {
    Prefs().DeleteKey(catalogue::kScores.key);
    // The key has just been deleted, so this yields the fallback text, which takes the same
    // parsing path as stored text.
    const std::string text = Prefs().GetString(catalogue::kScores.key, catalogue::kScores.fallback);
    std::string error;
    if (auto read = ScoreData::FromJson(text, error)) {
        sd = std::move(*read);
    } else {
        sd = {};
        Logger().Error("ScoreManager: stored scores unreadable (" + error + "); starting with an empty list");
    }
}

void ScoreManager::OnDestroy() {
    SaveScore();
}

void ScoreManager::AddScore(const Score& score) {
    sd.scores.push_back(score);
}

std::vector<Score> ScoreManager::GetHighScores() {
    SaveScore();
    // Sorts a copy, so `sd` and the stored JSON keep insertion order.
    std::vector<Score> ranked = sd.scores;
    std::stable_sort(ranked.begin(), ranked.end(), [](const Score& a, const Score& b) { return a.score > b.score; });
    return ranked;
}

void ScoreManager::SaveScore() {
    const std::string json = sd.ToJson();
    Logger().Info(json);
    Prefs().SetString(catalogue::kScores.key, json);
}
