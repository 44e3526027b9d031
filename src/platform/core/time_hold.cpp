/*
 * Keeps a count of live tokens in the clock's `holds`, so that overlapping holds add up and a
 * moved token's share passes on uncounted.
 */
#include "platform/core/time_hold.h"

#include "platform/core/clock.h"

#include <utility>

namespace rt {

TimeHold::TimeHold(Clock& clock) : clock(&clock) {
    ++clock.holds;
}

TimeHold::TimeHold(TimeHold&& other) noexcept : clock(std::exchange(other.clock, nullptr)) {}

TimeHold& TimeHold::operator=(TimeHold&& other) noexcept {
    if (this != &other) {
        Release();
        clock = std::exchange(other.clock, nullptr);
    }
    return *this;
}

TimeHold::~TimeHold() {
    Release();
}

void TimeHold::Release() {
    // The pointer is cleared as the count drops, so a second Release does nothing.
    if (clock) --std::exchange(clock, nullptr)->holds;
}

}  // namespace rt
