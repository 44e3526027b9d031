// The game clock: frame time scaled by the time scale, the fixed physics step and the frame count.
//
// Game time also stands still while a TimeHold lives (a modal overlay over the game): the hold is apart from the
// time scale, so no write of the scale (a pause panel's resume, a focus change) can start time under it.
#pragma once

#include <cstdint>

namespace rt {

class Clock {
public:
    /// Length of one physics step, in game seconds.
    static constexpr float kPhysicsStep = 1.0f / 50.0f;
    /// At most this many physics steps run in one frame; time beyond that is dropped.
    static constexpr int kMaxStepsPerFrame = 8;

    /// Game seconds since the start, scaled by the time scale.
    [[nodiscard]] double Time() const { return time; }
    /// Game seconds of the current frame (real duration × time scale).
    [[nodiscard]] float DeltaTime() const { return deltaTime; }
    /// Real seconds of the current frame.
    [[nodiscard]] float UnscaledDeltaTime() const { return unscaledDeltaTime; }
    /// Real seconds since the start.
    [[nodiscard]] double RealTime() const { return realTime; }
    /// Factor from real to game time as last set; 0 pauses physics, routine waits and movement by frame time.
    [[nodiscard]] float TimeScale() const { return timeScale; }
    /// Sets the time scale; negative or non-finite values are refused (false). While time is held the value is
    /// kept and takes effect when the last hold ends.
    bool SetTimeScale(float scale);
    /// True while a TimeHold lives: frames then pass no game time, whatever the time scale.
    [[nodiscard]] bool IsHeld() const { return holds > 0; }
    /// Number of the current frame; the first frame is 1.
    [[nodiscard]] int64_t FrameCount() const { return frameCount; }

    /// Starts a frame of the given real duration; returns the number of physics steps due.
    int BeginFrame(double realSeconds);

private:
    friend class TimeHold;
    double time = 0.0;
    double realTime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    double stepAccumulator = 0.0;
    int64_t frameCount = 0;
    int holds = 0;  // live TimeHold tokens
};

}  // namespace rt
