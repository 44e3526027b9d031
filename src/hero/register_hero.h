// Registers the hero's component classes for the scene files.
#pragma once

namespace rt {
class Registry;
}

/// PlayerM, the touch buttons, the player health classes and bar, the guns, the shots, the knife and AutoAim.
void RegisterHero(rt::Registry& registry);
