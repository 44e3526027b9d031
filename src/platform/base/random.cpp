#include "platform/base/random.h"

#include <cmath>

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
    // The distribution can round up to hi itself (a narrow range, or a draw next to 1): keep hi out.
    const float x = dist(engine);
    return x < hi ? x : std::nextafter(hi, lo);
}

}  // namespace rt
