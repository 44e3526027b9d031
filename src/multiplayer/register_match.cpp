#include "multiplayer/register_multiplayer.h"
#include "platform/core/registry.h"

void RegisterMatch(rt::Registry& registry) {
    (void)registry;
}
