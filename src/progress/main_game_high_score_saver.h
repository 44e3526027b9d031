// The best single-player score: kept under "HighScore" and shown on a label once the run has ended.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

#include <cstdint>

class MainGameHighScoreSaver : public rt::Component {
public:
    /// Shows the high score.
    rt::Ref<rt::Text> score;
    /// The game-over panel; the high score is updated only while it shows.
    rt::Ref<rt::GameObject> death;
    /// The last run score taken from the kill counter.
    int32_t highScoreS = 0;

    /// Shows the stored high score as a bare number.
    void OnStart() override;
    /// While the panel shows: stores the run's score when it is not below the stored one, and shows the best.
    void OnFrame() override;
};
