#include "platform/core/clock.h"

#include <cmath>

namespace rt {

bool Clock::SetTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0.0f) return false;
    timeScale = scale;
    return true;
}

int Clock::BeginFrame(double realSeconds) {
    if (!std::isfinite(realSeconds) || realSeconds < 0.0) realSeconds = 0.0;
    ++frameCount;
    unscaledDeltaTime = static_cast<float>(realSeconds);
    realTime += realSeconds;
    const double scaled = IsHeld() ? 0.0 : realSeconds * timeScale;
    deltaTime = static_cast<float>(scaled);
    time += scaled;
    stepAccumulator += scaled;
    // A step is due when a whole step of game time has gathered; the small slack absorbs rounding of sums such
    // as 3 × (1/150), so that a frame of exactly one step's length always runs one step.
    constexpr double kSlack = 1e-9;
    int steps = 0;
    while (stepAccumulator + kSlack >= kPhysicsStep && steps < kMaxStepsPerFrame) {
        stepAccumulator -= kPhysicsStep;
        ++steps;
    }
    if (steps == kMaxStepsPerFrame && stepAccumulator > kPhysicsStep) stepAccumulator = 0.0;
    if (stepAccumulator < 0.0) stepAccumulator = 0.0;
    return steps;
}

}  // namespace rt
