// Registers the enemies' component classes for the scene files.
#pragma once

namespace rt {
class Registry;
}

/// The enemy brains, shots, health classes and bar, and ScoreCounter, with their fields, operations and statics.
void RegisterEnemies(rt::Registry& registry);
