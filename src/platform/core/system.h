// A runtime service that takes part in the frame loop (physics, input, rendering, the room client, ads).
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace rt {

class Runtime;

class System {
public:
    virtual ~System() = default;

    /// Input events are read and delivered.
    virtual void ReadInput(Runtime&) {}
    /// One physics step of Clock::kPhysicsStep: advance the world, then deliver contact and trigger events.
    virtual void PhysicsStep(Runtime&) {}
    /// Callbacks of outside services (room service, ad service) are delivered.
    virtual void Callbacks(Runtime&) {}
    /// The frame is drawn.
    virtual void Render(Runtime&) {}
    /// A new scene has just been switched in (its objects are alive).
    virtual void SceneSwitched(Runtime&) {}
    /// Adds this system's entries to the state dump's "services" object (the room client: its connection and
    /// traffic); most systems add nothing.
    virtual void Dump(nlohmann::json& /*services*/) const {}
};

}  // namespace rt
