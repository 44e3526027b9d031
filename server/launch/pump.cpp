/*
 * Runs poll over and over until done holds or the time limit passes, sleeping between rounds only
 * when pause is positive.
 */
#include "server/launch/launch.h"

namespace rooms::launch {

bool PumpUntil(const std::function<void()>& poll, const std::function<bool()>& done, double seconds,
               std::chrono::microseconds pause) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        poll();
        if (done()) return true;
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
    }
    // With zero seconds nothing is polled, and this check alone decides.
    return done();
}

}  // namespace rooms::launch
