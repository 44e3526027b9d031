// The browser's frame loop: the page calls a frame on each of its animation frames (emscripten's main loop on
// requestAnimationFrame), so the page never blocks. RunWindowed hands the loop to the browser and does not return:
// emscripten unwinds the caller's stack without destructors, so everything the frames use lives on the heap.
// `afterFrame` is not called: it may refer to the unwound stack; a page reads the state through its hooks.
#include "platform/app/window_loop.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/web/page_hooks.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace rt {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFirstFrameSeconds = 1.0 / 60.0;
constexpr double kMinFrameSeconds = 1e-4;

struct BrowserLoop {
    Runtime* runtime = nullptr;
    std::optional<int64_t> frameLimit;
    int64_t framesRun = 0;
    Clock::time_point last;
};

// The loop of the page's one game (the browser's frame callback and the page's hidden hook find it here).
std::unique_ptr<BrowserLoop> page;

void RunOneFrame(void*) {
    BrowserLoop& loop = *page;
    if (loop.runtime->QuitRequested() || (loop.frameLimit && loop.framesRun >= *loop.frameLimit)) {
        emscripten_cancel_main_loop();
        return;
    }
    const Clock::time_point now = Clock::now();
    const double seconds =
        loop.framesRun == 0 ? kFirstFrameSeconds : FrameSeconds(std::chrono::duration<double>(now - loop.last).count());
    loop.last = now;
    loop.runtime->RunFrame(seconds);
    ++loop.framesRun;
    const double work = std::chrono::duration<double>(Clock::now() - now).count();
    web::AfterFrame(loop.framesRun, loop.runtime->GetClock().Time(), work);
}

}  // namespace

double FrameSeconds(double measuredSeconds) {
    return std::clamp(measuredSeconds, kMinFrameSeconds, kMaxFrameSeconds);
}

void RunWindowed(Runtime& runtime, std::optional<int64_t> frameLimit, const std::function<void(int64_t)>&) {
    page = std::make_unique<BrowserLoop>();
    page->runtime = &runtime;
    page->frameLimit = frameLimit;
    web::AttachPage(runtime);
    // 0 frames a second: the browser's animation frames pace the loop, as the display's refresh does on the desktop.
    emscripten_set_main_loop_arg(RunOneFrame, nullptr, 0, 1);
}

}  // namespace rt

extern "C" {

// A hidden page pauses the run as a window's lost focus does. The browser runs no animation frames for a hidden
// page, so one frame runs now: the game hears of it (its pause opens, the data folder is stored) before the page
// sleeps.
EMSCRIPTEN_KEEPALIVE void rt_page_set_hidden(int hidden) {
    if (!rt::page) return;
    if (auto* input = rt::page->runtime->GetSystem<rt::Input>()) input->SetFocused(hidden == 0);
    if (hidden) rt::RunOneFrame(nullptr);
}

}  // extern "C"
