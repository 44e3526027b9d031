// Registration of the progress and menu components.
#pragma once

namespace rt {
class Registry;
}

/// Registers CameraFollow, CameraFollowTutorial and CamerController.
void RegisterProgress(rt::Registry& registry);
