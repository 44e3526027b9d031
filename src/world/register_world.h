// Registers the world's component classes for the scene files.
#pragma once

namespace rt {
class Registry;
}

/// The platform stream, the crates and their counter, the pickups and hazards, and the scenery components.
void RegisterWorld(rt::Registry& registry);
