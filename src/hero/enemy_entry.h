// Finding an object's enemy health component of one class, through the enemy damage entry.
#pragma once

#include "catalogue/damage.h"

namespace rt {
class GameObject;
}

/// The first live component on `object` that is an enemy health component of class `set`, or nullptr.
[[nodiscard]] catalogue::EnemyDamageEntry* FindEnemyEntry(const rt::GameObject& object, catalogue::EnemySet set);
