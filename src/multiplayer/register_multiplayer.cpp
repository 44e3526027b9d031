/*
 * Registers the duel's three groups in turn through their own functions.
 */
#include "multiplayer/register_multiplayer.h"

void RegisterMultiplayer(rt::Registry& registry) {
    RegisterLobby(registry);
    RegisterBody(registry);
    RegisterMatch(registry);
}
