// The runtime's own modules as the application puts them together: their components and their frame-loop systems.
#pragma once

#include "platform/ads/ad_service_options.h"
#include "platform/core/system.h"

#include <functional>
#include <memory>

namespace rt {

class Registry;
class Runtime;

/// How the application runs.
struct RuntimeMode {
    bool headless = true;  ///< no window, no sound
    /// Makes a system that plays the controls (a bot), run after the window's and the script's input and before the
    /// user interface routes pointers; none when empty.
    std::function<std::unique_ptr<System>()> makeDriver;
    AdServiceOptions ads{};  ///< the local ad provider's settings
};

/// Registers the runtime's own components (core, physics, user interface, rendering, audio, ...).
void RegisterRuntime(Registry& registry);

/// Adds the frame-loop systems in the order they must run each frame: input state first, then the input
/// script (which feeds it), then the modules.
void AddRuntimeSystems(Runtime& runtime, const RuntimeMode& mode);

}  // namespace rt
