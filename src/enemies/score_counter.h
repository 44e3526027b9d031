// The run's kill counter in the difficulty scenes: each enemy death adds one, and a label shows the count.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

#include <cstdint>

class ScoreCounter : public rt::Component {
public:
    /// The most recently created counter; enemy health, the game-over panel and the high score read it.
    static inline rt::Keep<ScoreCounter> scoreCounter;
    /// Shows the score.
    rt::Ref<rt::Text> scoreT;
    /// Kills in this run.
    int32_t score = 0;

    /// Count one kill of an easy, a medium, a hard enemy.
    void CheckerE();
    void CheckerM();
    void CheckerH();

    void OnCreate() override;
    /// Writes the score in decimal digits to `scoreT`.
    void OnFrame() override;
};
