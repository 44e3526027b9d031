// The runtime's own modules as the application puts them together: their components and their frame-loop systems.
#pragma once

namespace rt {

class Registry;
class Runtime;

/// How the application runs.
struct RuntimeMode {
    bool headless = true;  ///< no window, no sound
};

/// Registers the runtime's own components (core, physics, user interface, rendering, audio, ...).
void RegisterRuntime(Registry& registry);

/// Adds the frame-loop systems in the order they must run each frame: input state first, then the input
/// script (which feeds it), then the modules.
void AddRuntimeSystems(Runtime& runtime, const RuntimeMode& mode);

}  // namespace rt
