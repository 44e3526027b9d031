#include "platform/base/random.h"

namespace rt {

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Draw in 64 bits so that ranges wider than INT_MAX do not overflow.
    std::uniform_int_distribution<int64_t> dist(lo, static_cast<int64_t>(hi) - 1);
    return static_cast<int>(dist(engine));
}

float Random::Range(float lo, float hi) {
    if (!(hi > lo)) return lo;
    std::uniform_real_distribution<float> dist(lo, hi);
    return dist(engine);
}

}  // namespace rt
