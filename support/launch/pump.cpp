#include "support/launch/launch.h"

namespace rooms::launch {

bool PumpUntil(const std::function<void()>& poll, const std::function<bool()>& done, double seconds,
               std::chrono::microseconds pause) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        poll();
        if (done()) return true;
        if (pause.count() > 0) {
            std::this_thread::sleep_for(pause);
        } else {
            // Polling without a pause must still let a process woken on this processor (say the server this
            // loop waits for) run at once, instead of after the scheduler takes the processor away.
            std::this_thread::yield();
        }
    }
    return done();
}

}  // namespace rooms::launch
