#include "multiplayer/register_multiplayer.h"
#include "platform/core/registry.h"

void RegisterLobby(rt::Registry& registry) {
    (void)registry;
}
