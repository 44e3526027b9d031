// Registers the feedback components for the scene files.
#pragma once

namespace rt {
class Registry;
}

/// The hit flash and death burst of bodies, and the reload ring over the fire button.
void RegisterFeedback(rt::Registry& registry);
