// Timed routines: C++20 coroutines that a component starts and owns.
//
//     rt::Routine Reload() { co_await rt::Seconds(3.0f); magazine = magzineSize; }
//     StartRoutine(Reload());
//
// A routine runs at once up to its first co_await. `co_await rt::Seconds(s)` resumes it in the first frame at
// which s game seconds have passed (never while the time scale is 0); `co_await rt::NextFrame{}` resumes it in
// the next frame. A routine ends with its object, and when its object is switched off.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace rt {

class Clock;

/// Waits this many seconds of game time.
struct Seconds {
    explicit Seconds(float seconds) : seconds(seconds) {}
    float seconds;
};

/// Waits until the next frame.
struct NextFrame {};

/// What a suspended routine waits for.
struct RoutineWait {
    double startTime = 0.0;    ///< game time when the wait began
    double seconds = -1.0;     ///< game seconds to wait; negative when waiting for a frame
    int64_t resumeFrame = -1;  ///< frame at which to resume when waiting for a frame
};

class Routine {
public:
    struct promise_type {
        const Clock* clock = nullptr;
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        std::suspend_always await_transform(Seconds s);
        std::suspend_always await_transform(NextFrame);
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    /// True when this holds a coroutine that has not finished.
    [[nodiscard]] bool Pending() const { return handle && !handle.done(); }
    /// True when the wait is over at the clock's current time and frame.
    [[nodiscard]] bool Due(const Clock& clock) const;
    /// Runs the routine up to its next wait; rethrows what the routine threw.
    void Resume(const Clock& clock);

private:
    explicit Routine(std::coroutine_handle<promise_type> handle) : handle(handle) {}
    std::coroutine_handle<promise_type> handle;
};

/// Tells whether a started routine still runs.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<const bool> running) : running(std::move(running)) {}
    /// True while the routine has neither finished nor been stopped.
    [[nodiscard]] bool IsRunning() const {
        auto flag = running.lock();
        return flag && *flag;
    }

private:
    std::weak_ptr<const bool> running;
};

}  // namespace rt
