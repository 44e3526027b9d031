#include "platform/core/routine.h"

#include "platform/core/clock.h"

namespace rt {

namespace {
// Sums of frame durations drift by a few ulps; a wait counts as over when it is this close to its length.
constexpr double kTimeSlack = 1e-6;
}  // namespace

std::suspend_always Routine::promise_type::await_transform(Seconds s) {
    wait = {clock ? clock->Time() : 0.0, s.seconds > 0.0f ? s.seconds : 0.0, -1};
    return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = {0.0, -1.0, clock ? clock->FrameCount() + 1 : 0};
    return {};
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle) handle.destroy();
        handle = std::exchange(other.handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle) handle.destroy();
}

bool Routine::Due(const Clock& clock) const {
    if (!Pending()) return false;
    const RoutineWait& wait = handle.promise().wait;
    if (wait.seconds < 0.0) return clock.FrameCount() >= wait.resumeFrame;
    // A wait of 0 seconds still lasts until a later frame.
    if (clock.Time() <= wait.startTime && wait.seconds <= 0.0) return false;
    return clock.Time() - wait.startTime + kTimeSlack >= wait.seconds;
}

void Routine::Resume(const Clock& clock) {
    if (!Pending()) return;
    auto& promise = handle.promise();
    promise.clock = &clock;
    handle.resume();
    if (promise.error) std::rethrow_exception(std::exchange(promise.error, nullptr));
}

}  // namespace rt
