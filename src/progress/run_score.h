// The kill count of the running scene's counter, as the game-over panel and the high score read it.
#pragma once

#include "enemies/score_counter.h"

#include <cstdint>

namespace run_score {

/// The live counter's score; 0 when the scene has no counter (no kill was counted), rather than an earlier
/// scene's leftover count.
[[nodiscard]] inline int32_t Current() {
    return ScoreCounter::scoreCounter.Alive() ? ScoreCounter::scoreCounter->score : 0;
}

}  // namespace run_score
