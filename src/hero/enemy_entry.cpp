/*
 * Searches an object's components by interface rather than by class, passing over destroyed ones
 * that are still in the list.
 */
#include "hero/enemy_entry.h"

#include "platform/core/component.h"
#include "platform/core/component_as.h"

catalogue::EnemyDamageEntry* FindEnemyEntry(const rt::GameObject& object, catalogue::EnemySet set) {
    for (const auto& component : object.Components()) {
        auto* entry = rt::ComponentAs<catalogue::EnemyDamageEntry>(component.get());
        if (entry && !component->IsDestroyed() && entry->DamageSet() == set) return entry;
    }
    return nullptr;
}
