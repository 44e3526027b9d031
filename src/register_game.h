// The game as the runtime sees it: its scene table and its one list of component registrations.
#pragma once

#include "platform/app/app.h"

/// Registers every game folder's components and names the game's physics layers.
void RegisterGame(rt::Registry& registry);

/// Hands the game's own assets to a runtime whose systems exist: the synthesised sounds to the mixer, the physics
/// layers that pass through each other, and the embedded room server to the room client.
void SetUpGame(rt::Runtime& runtime);

/// The game's name and folders, the scene table, the first scene, the registration list and the set-up (the
/// executable adds its version and content folder).
[[nodiscard]] rt::GameDefinition MakeGameDefinition();
