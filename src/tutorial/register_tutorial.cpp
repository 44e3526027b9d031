#include "tutorial/register_tutorial.h"

#include "platform/core/registry.h"

void RegisterTutorial(rt::Registry& registry) { (void)registry; }
