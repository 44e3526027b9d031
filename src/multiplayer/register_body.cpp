#include "multiplayer/register_multiplayer.h"
#include "platform/core/registry.h"

void RegisterBody(rt::Registry& registry) {
    (void)registry;
}
