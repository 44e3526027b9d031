// The room service's part of the runtime set-up: its components and its frame-loop system.
#pragma once

namespace rt {

class Registry;
class Runtime;

/// Registers NetworkView and NetworkTransform.
void RegisterNet(Registry& registry);
/// Adds the room client (rt::RoomClient), which delivers its callbacks in the frame loop's callbacks phase.
void AddNetSystem(Runtime& runtime);

}  // namespace rt
