// The game as the runtime sees it: its scene table and its one list of component registrations.
#pragma once

#include "platform/app/app.h"

/// Registers every game folder's components and names the game's physics layers.
void RegisterGame(rt::Registry& registry);

/// The scene table, the first scene and the registration list.
[[nodiscard]] rt::GameDefinition MakeGameDefinition();
