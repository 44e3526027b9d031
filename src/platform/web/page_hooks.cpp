#include "platform/web/page_hooks.h"

#include "platform/core/dump.h"
#include "platform/core/runtime.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <string>

// The page's side of AfterFrame (src/platform/web/store.js), when the page has one.
// clang-format off
EM_JS(void, PageAfterFrame, (double frames, double seconds, double work), {
    if (Module.runfireAfterFrame) Module.runfireAfterFrame(frames, seconds, work);
});
// clang-format on

namespace rt::web {

namespace {

// The page has one game: the C functions the page's script calls find it here.
Runtime* attached = nullptr;

}  // namespace

void AttachPage(Runtime& runtime) {
    attached = &runtime;
}

void AfterFrame(int64_t framesRun, double gameSeconds, double workSeconds) {
    PageAfterFrame(static_cast<double>(framesRun), gameSeconds, workSeconds);
}

}  // namespace rt::web

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* rt_page_state() {
    static std::string text;
    text = rt::web::attached ? rt::DumpState(*rt::web::attached).dump() : std::string("null");
    return text.c_str();
}

}  // extern "C"
