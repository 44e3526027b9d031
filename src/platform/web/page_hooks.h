// What the browser build's page and the runtime tell each other: the page reads the game's state (tests, tools)
// and says when it is hidden; after each frame the runtime tells the page, which stores the data folder when it
// changed (src/platform/web/store.js). Exported to the page's script as C functions:
//
//     rt_page_state()             the state dump (DumpState) as JSON text, valid until the next call
//     rt_page_set_hidden(hidden)  the page was hidden (1) or shown again (0) (window_loop_browser.cpp)
#pragma once

#include <cstdint>

namespace rt {
class Runtime;
}

namespace rt::web {

/// Makes `runtime` the one the page's hooks read, for the rest of the page's life.
void AttachPage(Runtime& runtime);

/// After each frame: the page learns the count of frames run, the game clock's time and how long the frame's
/// work took (seconds), and stores the data folder if it changed.
void AfterFrame(int64_t framesRun, double gameSeconds, double workSeconds);

}  // namespace rt::web
