#include "platform/app/window_loop.h"

#include "platform/core/runtime.h"
#include "platform/render/graphics.h"
#include "platform/render/window_backend.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace rt {

namespace {

constexpr double kFirstFrameSeconds = 1.0 / 60.0;
// Below this a frame's duration is noise (or a clock step); count it as a very fast frame instead of zero.
constexpr double kMinFrameSeconds = 1e-4;
// The shortest frame when no window says otherwise: the loop waits out the rest, so it neither burns a core nor
// sends a room more per-frame calls than it allows.
constexpr double kShortestFrameSeconds = 1.0 / 240.0;

double ShortestFrame(Runtime& runtime) {
    const Graphics* graphics = runtime.GetSystem<Graphics>();
    const auto* window = graphics ? dynamic_cast<const WindowBackend*>(graphics->Display()) : nullptr;
    return window ? window->ShortestFrameSeconds() : kShortestFrameSeconds;
}

}  // namespace

double FrameSeconds(double measuredSeconds) {
    return std::clamp(measuredSeconds, kMinFrameSeconds, kMaxFrameSeconds);
}

void RunWindowed(Runtime& runtime, std::optional<int64_t> frameLimit,
                 const std::function<void(int64_t framesRun)>& afterFrame) {
    using Clock = std::chrono::steady_clock;
    double seconds = kFirstFrameSeconds;
    const double shortest = ShortestFrame(runtime);
    for (int64_t frame = 0; !runtime.QuitRequested() && (!frameLimit || frame < *frameLimit); ++frame) {
        const Clock::time_point start = Clock::now();
        runtime.RunFrame(seconds);
        if (afterFrame) afterFrame(frame + 1);
        std::this_thread::sleep_until(
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(shortest)));
        seconds = FrameSeconds(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

}  // namespace rt
