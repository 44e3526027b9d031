// The scoreboard's list holder: starts empty, collects the entries, ranks them and stores them under "scores".
#pragma once

#include "multiplayer/score_data.h"
#include "platform/core/component.h"

#include <vector>

class ScoreManager : public rt::Component {
public:
    /// The entries, in the order they were added.
    ScoreData sd;

    /// Deletes "scores", then reads it back (so every list starts empty).
    void OnCreate() override;
    /// Stores the list as the match scene ends.
    void OnDestroy() override;

    /// Appends an entry.
    void AddScore(const Score& score);
    /// Stores the list, then returns it ranked by score, highest first; equal scores keep their order.
    [[nodiscard]] std::vector<Score> GetHighScores();
    /// Writes the list's JSON as a log line and stores it under "scores".
    void SaveScore();
};
