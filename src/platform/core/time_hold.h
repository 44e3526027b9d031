// A token that stops game time while it lives, whatever the time scale is set to: what a modal overlay over the game
// holds, so that nothing under it can move or be lost until it closes.
#pragma once

namespace rt {

class Clock;

class TimeHold {
public:
    /// Holds nothing.
    TimeHold() = default;
    /// Stops the clock's game time until this token is released or destroyed; the clock must outlive it.
    explicit TimeHold(Clock& clock);
    TimeHold(TimeHold&& other) noexcept;
    TimeHold& operator=(TimeHold&& other) noexcept;
    TimeHold(const TimeHold&) = delete;
    TimeHold& operator=(const TimeHold&) = delete;
    ~TimeHold();

    /// Lets go of the clock; time runs again at the set scale once no other hold remains.
    void Release();
    /// True while this token holds a clock.
    [[nodiscard]] bool Holds() const { return clock != nullptr; }

private:
    Clock* clock = nullptr;  // not owned
};

}  // namespace rt
