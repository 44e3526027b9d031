/*
 * Logs each collider that enters and damages its object through the first live component that
 * accepts damage.
 */
#include "world/compressor.h"

#include "catalogue/damage.h"
#include "platform/base/log.h"
#include "platform/core/component_as.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

void Compressor::OnTriggerEnter(rt::Collider& other) {
    rt::GameObject& entering = other.GetObject();
    Logger().Info(entering.name + " (" + other.TypeName() + ")");
    for (const auto& component : entering.Components()) {
        if (component->IsDestroyed()) continue;
        if (auto* damageable = rt::ComponentAs<catalogue::IDamagable>(component.get())) {
            damageable->TakeDamge(kDamage);
            // Ends at the first match, so two damageable components still cost 101 once per entry.
            return;
        }
    }
}
